#pragma once

#include "TamsioMac/Views/Kit/KitFace.h"

#include <QAbstractButton>

#include <functional>

namespace TamsioMac {

// A button that paints a face: chips, icon buttons and capsule buttons alike. It takes keyboard
// focus with Tab, clicks on Space, Enter and Return, and shows a focus ring only after keyboard
// focus. Its accessible name is its text, or its help text when it shows only a symbol.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitButton(QWidget* parent = nullptr);
    KitButton(const KitFace& face, QWidget* parent = nullptr);

    void setFace(const KitFace& face);
    const KitFace& face() const { return face_; }

    // The tooltip, and the accessible name when the face has no text.
    void setHelp(const QString& help);

    // Opacity of the whole button: the play button dims while the pointer is away.
    void setContentOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Keyboard focus shows a ring; a click does not.
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void updateAccessibleName();

    KitFace face_;
    // The face's size, measured once per face: layouts ask for it many times a pass.
    mutable QSize sizeHint_;
    QString help_;
    double opacity_ = 1.0;
    bool keyboardFocus_ = false;
};

// A face that is only shown: badges, pills and capsule labels.
class KitPill : public QWidget {
    Q_OBJECT
public:
    explicit KitPill(QWidget* parent = nullptr);
    KitPill(const KitFace& face, QWidget* parent = nullptr);

    void setFace(const KitFace& face);
    const KitFace& face() const { return face_; }
    QString text() const { return face_.text; }
    // Lets a layout narrow the pill below its text, which is then elided.
    void setShrinkable(bool shrinkable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitFace face_;
    mutable QSize sizeHint_; // as the button's
    bool shrinkable_ = false;
};

// Wrapped text of at most `maxLines` lines, the last one elided when the text is longer.
class KitTextBlock : public QWidget {
    Q_OBJECT
public:
    explicit KitTextBlock(QWidget* parent = nullptr);
    void setContent(const QString& text, const QFont& font, const QColor& colour, int maxLines);
    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines(double width) const;

    QString text_;
    QFont font_;
    QColor colour_;
    int maxLines_ = 1;
};

// Ties a checkable button (a switch, a chip) to the value it shows: `shown` reads the value, and
// `turned` acts on a change a person makes, whether by mouse, by keyboard or through an assistive
// technology's toggle action, which changes the checked state without a click. Afterwards the
// button shows `shown()` again, since the operation behind it may have refused or chosen otherwise.
// A change of the checked state that agrees with `shown()` (the view redrawing) does nothing.
void bindCheckedState(QAbstractButton* button, std::function<bool()> shown, std::function<void(bool on)> turned);

// The focus ring of keyboard-focused kit controls, drawn along `shape`.
void paintFocusRing(QPainter& painter, const QPainterPath& shape);

} // namespace TamsioMac
