/*
 * Shows a compressed preview slice next to its source video for comparison, either one at a time
 * on a single surface or as two tiles side by side. Two QMediaPlayers, each with its own audio
 * output and sink, are wrapped as ComparePlayers and driven together by ComparePlayback. Their
 * load and end statuses reach ComparePlayback through connections kept in Players.observers. The
 * transport's buttons and slider call into ComparePlayback, and its changed signal redraws the
 * transport through refreshTransport. restyle rebuilds every face from the current palette.
 * Playback starts at the first showing and is torn down on a non-spontaneous hide or on
 * destruction.
 */
#include "TamsioMac/Views/VideoCompareSheet.h"

#include "TamsioMac/App/ComparePlayback.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/ByteCountFormat.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitFace.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/NativeVideoSurface.h"

#include <QAudioOutput>
#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoSink>

#include <algorithm>

namespace TamsioMac {

namespace {

constexpr QSize toggleSurfaceSize{720, 405};
constexpr QSize splitRowSize{740, 340};
// The slider works in thousandths of the length, so position 500 is the middle.
constexpr int sliderSteps = 1000;

// Adapts a QMediaPlayer and its audio output to ComparePlayer, converting between std::chrono
// milliseconds and the player's integer positions. It holds references; Players owns both objects.
class QtComparePlayer final : public ComparePlayer {
public:
    QtComparePlayer(QMediaPlayer& player, QAudioOutput& audio) : player_(player), audio_(audio) {}
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void seek(std::chrono::milliseconds position) override { player_.setPosition(position.count()); }
    std::chrono::milliseconds position() const override { return std::chrono::milliseconds(player_.position()); }
    void setMuted(bool muted) override { audio_.setMuted(muted); }

private:
    QMediaPlayer& player_;
    QAudioOutput& audio_;
};

// The position slider: a click anywhere on the track goes there, a drag follows the pointer.
class PositionSlider final : public QSlider {
public:
    // With a range of 0 to 1000 and a page step of 50, a page move is one twentieth of the length.
    explicit PositionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        setRange(0, sliderSteps);
        setPageStep(sliderSteps / 20);
        setFixedHeight(20);
        setMinimumWidth(120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Buttons other than the left keep the stock QSlider handling.
        if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
        // Marking the slider down first means the position set in follow is emitted as
        // sliderMoved. It also keeps refreshTransport from moving the slider under the pointer.
        setSliderDown(true);
        follow(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (isSliderDown()) follow(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && isSliderDown()) {
            follow(event->position().x());
            // The release position is followed before letting go, so the final spot is also
            // reported as a move.
            setSliderDown(false);
        }
    }
    void paintEvent(QPaintEvent*) override {
        const KitPalette& palette = KitPalette::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The track is inset by the knob radius at each end, so the knob stays inside the widget
        // at 0 and at 1000. The track is 4 pixels high and centred vertically.
        const QRectF track(knobRadius, height() / 2.0 - 2, width() - 2 * knobRadius, 4);
        painter.fillPath(capsulePath(track), palette.borderStrong);
        // sliderPosition is used rather than value, so the fill follows the pointer during a drag.
        const double fraction = static_cast<double>(sliderPosition()) / sliderSteps;
        QRectF filled = track;
        filled.setWidth(track.width() * fraction);
        painter.fillPath(capsulePath(filled), palette.emerald);
        // The knob is centred on the end of the fill. For example, with width 134 the track runs
        // 120 pixels from x 7. At position 500 the fill is 60 wide and the knob spans x 60 to 74.
        const QRectF knob(track.left() + filled.width() - knobRadius, height() / 2.0 - knobRadius, 2 * knobRadius,
                          2 * knobRadius);
        painter.setBrush(QColor(Qt::white));
        painter.setPen(QPen(palette.borderStrong, 1));
        // Inset by half a pixel, so the one-pixel border falls on whole pixels.
        painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
        if (hasFocus()) paintFocusRing(painter, capsulePath(knob));
    }

private:
    static constexpr double knobRadius = 7;
    void follow(double x) {
        // Maps x onto the track the same way paintEvent does. With width 134, x 67 gives (67 − 7)
        // / 120 = 0.5, which is position 500. Points past either end clamp to 0 or 1000. The span
        // is at least 1, so a very narrow slider never divides by zero.
        const double span = std::max(1.0, width() - 2 * knobRadius);
        const double fraction = std::clamp((x - knobRadius) / span, 0.0, 1.0);
        setSliderPosition(static_cast<int>(std::lround(fraction * sliderSteps)));
    }
};

// A capsule pill made of a dot in the accent colour and bold text, on the palette's material fill.
KitFace labelPillFace(const QString& text, const QColor& accent, double dot, double fontSize, double spacing,
                      QMarginsF padding) {
    const KitPalette& palette = KitPalette::current();
    KitFace face;
    face.symbol = QStringLiteral("circle.fill");
    face.symbolSize = dot;
    face.symbolColour = accent;
    face.text = text;
    face.font = kitFont(fontSize, Weight::bold);
    face.textColour = palette.textPrimary;
    face.spacing = spacing;
    face.padding = padding;
    face.shape = FaceShape::capsule;
    face.fill = palette.material();
    return face;
}

// A negative count is shown as zero.
QString byteCount(std::int64_t bytes) { return formatFileByteCount(std::max<std::int64_t>(bytes, 0)); }

} // namespace

// Members are destroyed in reverse order. The controls go first, then both players, and only then
// the sinks and audio outputs each player was given.
struct VideoCompareSheet::Players {
    QAudioOutput compressedAudio;
    QAudioOutput originalAudio;
    QVideoSink compressedSink;
    QVideoSink originalSink;
    QMediaPlayer compressed;
    QMediaPlayer original;
    QtComparePlayer compressedControl{compressed, compressedAudio};
    QtComparePlayer originalControl{original, originalAudio};
    // The two status connections, kept so tearDownPlayers can cut them.
    QList<QMetaObject::Connection> observers;
};

VideoCompareSheet::VideoCompareSheet(const ActiveMacSheet::ComparePreview& preview, QWidget* parent)
    : QWidget(parent), preview_(preview), players_(std::make_unique<Players>()) {
    setObjectName(QStringLiteral("compareSheet"));
    Players& players = *players_;
    // Plain pointers into Players, used by the tiles and the toggle surface; they stay valid as
    // long as players_ lives.
    compressedPlayer_ = &players.compressed;
    originalPlayer_ = &players.original;
    compressedPlayer_->setObjectName(QStringLiteral("compressedPlayer"));
    originalPlayer_->setObjectName(QStringLiteral("originalPlayer"));
    players.compressed.setAudioOutput(&players.compressedAudio);
    players.original.setAudioOutput(&players.originalAudio);
    players.compressed.setVideoOutput(&players.compressedSink);
    players.original.setVideoOutput(&players.originalSink);
    // Muted before anything is shown: the transport starts silent.
    playback_ = std::make_unique<ComparePlayback>(players.compressedControl, players.originalControl,
                                                  std::make_unique<QtRepeatingTimer>());
    // Observed before the sources are set, so the first status changes reach the playback.
    observePlayers();
    players.compressed.setSource(preview_.previewURL);
    players.original.setSource(preview_.sourceURL);

    // build comes after playback_ exists, because the transport buttons connect to it.
    build();
    connect(playback_.get(), &ComparePlayback::changed, this, &VideoCompareSheet::refreshTransport);
    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &VideoCompareSheet::restyle);
    // build leaves the faces empty; restyle fills them in.
    restyle();
}

// Stops playback and cuts the status connections while the players still exist.
VideoCompareSheet::~VideoCompareSheet() { tearDownPlayers(); }

void VideoCompareSheet::observePlayers() {
    Players& players = *players_;
    // Any of these statuses means the media is loaded. Entering one can happen more than once, so
    // the handlers can repeat.
    const auto loaded = [](QMediaPlayer::MediaStatus status) {
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
               status == QMediaPlayer::BufferedMedia;
    };
    // QMediaPlayer reports a duration of zero when it does not know it; zero or less becomes no
    // length. For example, 2500 ms becomes 2.5 seconds.
    const auto seconds = [](qint64 milliseconds) -> std::optional<double> {
        if (milliseconds <= 0) return std::nullopt;
        return static_cast<double>(milliseconds) / 1000;
    };
    ComparePlayback& playback = *playback_;
    QMediaPlayer& compressed = players.compressed;
    QMediaPlayer& original = players.original;
    // The lambdas capture references, which must stay valid until tearDownPlayers disconnects
    // them.
    players.observers = {
        connect(&compressed, &QMediaPlayer::mediaStatusChanged, this,
                [&playback, &compressed, loaded, seconds](QMediaPlayer::MediaStatus status) {
                    // The compressed player drives the slice's length, its loaded state and the
                    // end of the slice. The original player only reports its own length.
                    if (loaded(status)) {
                        playback.sliceLengthLoaded(seconds(compressed.duration()));
                        playback.compressedLoaded();
                    } else if (status == QMediaPlayer::EndOfMedia) {
                        playback.sliceEnded();
                    }
                }),
        connect(&original, &QMediaPlayer::mediaStatusChanged, this,
                [&playback, &original, loaded, seconds](QMediaPlayer::MediaStatus status) {
                    if (loaded(status)) playback.originalLoaded(seconds(original.duration()));
                }),
    };
}

void VideoCompareSheet::tearDownPlayers() {
    // Returns early when players_ is empty.
    if (!players_) return;
    playback_->tearDown();
    // On destruction after a hide, this list is already empty, so nothing is disconnected twice.
    for (const auto& observer : players_->observers) disconnect(observer);
    players_->observers.clear();
}

void VideoCompareSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing starts playback; showing again after a minimise does nothing.
    if (started_) return;
    started_ = true;
    // The sheet keeps the size of what it shows.
    if (window()->layout()) window()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    playback_->start();
}

void VideoCompareSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window hides its sheet too; only a real dismissal ends playback.
    if (!event->spontaneous()) tearDownPlayers();
}

void VideoCompareSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::current().canvas);
}

void VideoCompareSheet::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    // The toggle and split areas are both added; setLayoutMode hides the one not in use.
    column->addWidget(buildToggleArea(), 0, Qt::AlignHCenter);
    column->addWidget(buildSplitArea(), 0, Qt::AlignHCenter);
    column->addWidget(buildTransport());
    column->addWidget(buildFooter());
    // Applies the starting mode, which also sets the pickers and runs restyle.
    setLayoutMode(layoutMode_);
}

QWidget* VideoCompareSheet::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new KitPill(header);
    title_->setObjectName(QStringLiteral("compareTitle"));
    subtitle_ = new KitPill(header);
    subtitle_->setObjectName(QStringLiteral("compareFileName"));
    subtitle_->setShrinkable(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);

    layoutPicker_ = new KitSegmented(header);
    layoutPicker_->setObjectName(QStringLiteral("compareLayoutPicker"));
    layoutPicker_->setTitles({localized(u"compare.mode_toggle"), localized(u"compare.mode_split")});
    layoutPicker_->setFixedWidth(190);
    // Index 0 is toggle and index 1 is side by side, matching the order of the titles.
    connect(layoutPicker_, &KitSegmented::activated, this,
            [this](int index) { setLayoutMode(index == 0 ? CompareLayout::toggle : CompareLayout::sideBySide); });
    row->addWidget(layoutPicker_, 0, Qt::AlignVCenter);

    sidePicker_ = new KitSegmented(header);
    sidePicker_->setObjectName(QStringLiteral("compareSidePicker"));
    sidePicker_->setTitles({localized(u"compare.compressed"), localized(u"compare.original")});
    sidePicker_->setFixedWidth(210);
    // Index 0 shows the compressed player and index 1 the original.
    connect(sidePicker_, &KitSegmented::activated, this, [this](int index) { setShowCompressed(index == 0); });
    row->addWidget(sidePicker_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* VideoCompareSheet::buildToggleArea() {
    toggleSurface_ = new NativeVideoSurface(this);
    toggleSurface_->setObjectName(QStringLiteral("compareToggleSurface"));
    toggleSurface_->setFixedSize(toggleSurfaceSize);
    // The label pill is a child of the surface and floats over its top-left corner.
    togglePill_ = new KitPill(toggleSurface_);
    togglePill_->setObjectName(QStringLiteral("compareTogglePill"));
    togglePill_->move(12, 12);
    return toggleSurface_;
}

// The surface and its pill are handed back through the out-parameters so restyle can reach them
// later. The frame is the accent colour at 42 percent opacity.
QWidget* VideoCompareSheet::labeledPlayerTile(QMediaPlayer* player, const QString& label, const QColor& accent,
                                              double radius, NativeVideoSurface** surface, KitPill** pill) {
    *surface = new NativeVideoSurface(this);
    (*surface)->setPlayer(player);
    (*surface)->setFrameShape(radius, withOpacity(accent, 0.42));
    *pill = new KitPill(*surface);
    (*pill)->setFace(labelPillFace(label, accent, 6, 10.5, 5, QMarginsF(9, 4, 9, 4)));
    (*pill)->move(10, 10);
    return *surface;
}

QWidget* VideoCompareSheet::buildSplitArea() {
    splitArea_ = new QWidget(this);
    splitArea_->setObjectName(QStringLiteral("compareSplitArea"));
    splitArea_->setFixedSize(splitRowSize);
    auto* row = new QHBoxLayout(splitArea_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const KitPalette& palette = KitPalette::current();
    // Original on the left in amber, compressed on the right in emerald. Equal stretch splits the
    // 740 pixels, less 10 of spacing, into two tiles of 365.
    row->addWidget(labeledPlayerTile(originalPlayer_, localized(u"compare.original"), palette.amber, 12, &originalTile_,
                                     &originalPill_), 1);
    row->addWidget(labeledPlayerTile(compressedPlayer_, localized(u"compare.compressed"), palette.emerald, 12,
                                     &compressedTile_, &compressedPill_), 1);
    originalTile_->setObjectName(QStringLiteral("compareOriginalTile"));
    compressedTile_->setObjectName(QStringLiteral("compareCompressedTile"));
    return splitArea_;
}

QWidget* VideoCompareSheet::buildTransport() {
    transport_ = new KitOutlinedPanel(11, &KitPalette::surface, 1, this);
    transport_->setObjectName(QStringLiteral("compareTransport"));
    auto* row = new QHBoxLayout(transport_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    playButton_ = new KitButton(transport_);
    playButton_->setObjectName(QStringLiteral("comparePlayButton"));
    connect(playButton_, &QAbstractButton::clicked, playback_.get(), &ComparePlayback::togglePlayback);
    row->addWidget(playButton_, 0, Qt::AlignVCenter);

    slider_ = new PositionSlider(transport_);
    slider_->setObjectName(QStringLiteral("comparePositionSlider"));
    slider_->setAccessibleName(QStringLiteral("Position"));
    // Turns the slider's 0–1000 position into a fraction, so 250 becomes 0.25. sliderMoved covers
    // clicks and drags. actionTriggered covers keys and page steps, and by the time it fires,
    // sliderPosition already holds the new place.
    const auto seek = [this] { playback_->seekTo(static_cast<double>(slider_->sliderPosition()) / sliderSteps); };
    connect(slider_, &QSlider::sliderMoved, this, seek);
    connect(slider_, &QSlider::actionTriggered, this, seek);
    row->addWidget(slider_, 1, Qt::AlignVCenter);

    timeLabel_ = new KitPill(transport_);
    timeLabel_->setObjectName(QStringLiteral("compareTimeLabel"));
    row->addWidget(timeLabel_, 0, Qt::AlignVCenter);

    soundButton_ = new KitButton(transport_);
    soundButton_->setObjectName(QStringLiteral("compareSoundButton"));
    connect(soundButton_, &QAbstractButton::clicked, playback_.get(), &ComparePlayback::toggleMuted);
    row->addWidget(soundButton_, 0, Qt::AlignVCenter);
    return transport_;
}

QWidget* VideoCompareSheet::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    sizes_ = new KitPill(footer);
    sizes_->setObjectName(QStringLiteral("compareSizes"));
    row->addWidget(sizes_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    doneButton_ = new KitButton(footer);
    doneButton_->setObjectName(QStringLiteral("compareDoneButton"));
    connect(doneButton_, &QAbstractButton::clicked, this, [this] {
        // The sheet's cancel action: the same as Escape.
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
        else close();
    });
    row->addWidget(doneButton_, 0, Qt::AlignVCenter);
    return footer;
}

void VideoCompareSheet::setLayoutMode(CompareLayout mode) {
    layoutMode_ = mode;
    const bool toggle = mode == CompareLayout::toggle;
    // Keeps the picker in step when the mode is set from code rather than by a click.
    layoutPicker_->setCurrentIndex(toggle ? 0 : 1);
    // Both players go on playing whatever is shown: switching shows the other picture at once.
    toggleSurface_->setVisible(toggle);
    // The side picker only matters in toggle mode, so it hides with the toggle surface.
    sidePicker_->setVisible(toggle);
    splitArea_->setVisible(!toggle);
    restyle();
}

void VideoCompareSheet::setShowCompressed(bool compressed) {
    showCompressed_ = compressed;
    restyle();
}

void VideoCompareSheet::restyle() {
    const KitPalette& palette = KitPalette::current();
    title_->setFace(KitFace::label(localized(u"compare.title"), kitFont(16, Weight::bold), palette.textPrimary));
    subtitle_->setFace(KitFace::label(preview_.title, kitFont(11.5), palette.textSecondary));

    sidePicker_->setCurrentIndex(showCompressed_ ? 0 : 1);
    // The one surface takes the chosen player. Its frame is emerald for the compressed player and
    // the strong border colour for the original.
    toggleSurface_->setPlayer(showCompressed_ ? compressedPlayer_ : originalPlayer_);
    toggleSurface_->setFrameShape(14, showCompressed_ ? withOpacity(palette.emerald, 0.45) : palette.borderStrong);
    togglePill_->setFace(labelPillFace(localized(showCompressed_ ? u"compare.compressed" : u"compare.original"),
                                       showCompressed_ ? palette.emerald : palette.amber, 7, 11, 6,
                                       QMarginsF(10, 5, 10, 5)));
    // The pill is resized after setFace, so it fits its new text.
    togglePill_->adjustSize();
    originalTile_->setFrameShape(12, withOpacity(palette.amber, 0.42));
    compressedTile_->setFrameShape(12, withOpacity(palette.emerald, 0.42));
    originalPill_->setFace(labelPillFace(localized(u"compare.original"), palette.amber, 6, 10.5, 5, QMarginsF(9, 4, 9, 4)));
    compressedPill_->setFace(
        labelPillFace(localized(u"compare.compressed"), palette.emerald, 6, 10.5, 5, QMarginsF(9, 4, 9, 4)));
    originalPill_->adjustSize();
    compressedPill_->adjustSize();

    // The source size and the slice size, each formatted by byteCount, joined by a middle dot.
    sizes_->setFace(KitFace::label(localized(u"compare.source_full") + QStringLiteral(": ") +
                                       byteCount(preview_.originalBytes) + QStringLiteral("  \u00B7  ") +
                                       localized(u"compare.slice_size") + QStringLiteral(": ") +
                                       byteCount(preview_.previewBytes),
                                   kitFont(11.5, Weight::semibold, true), palette.emerald));
    KitFace done;
    done.text = localized(u"action.done");
    done.font = kitFont(13);
    done.textColour = palette.textPrimary;
    done.padding = QMarginsF(14, 6, 14, 6);
    done.shape = FaceShape::roundedRect;
    done.radius = 8;
    done.fill = palette.surfaceElevated;
    doneButton_->setFace(done);
    // The transport's faces also depend on the palette, so they are rebuilt here.
    refreshTransport();
    update();
}

void VideoCompareSheet::refreshTransport() {
    const KitPalette& palette = KitPalette::current();
    const ComparePlayback& playback = *playback_;

    // The glyph shows what a click will do: pause while playing, play otherwise. The sound
    // button's glyph and help text follow the same rule.
    KitFace play = KitFace::glyph(playback.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 13,
                                  QColor(Qt::black));
    play.shape = FaceShape::circle;
    play.fill = palette.emerald;
    play.fixedSize = QSizeF(30, 30);
    playButton_->setFace(play);
    playButton_->setHelp(playback.isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));

    KitFace sound = KitFace::glyph(playback.isMuted() ? QStringLiteral("speaker.slash.fill")
                                                      : QStringLiteral("speaker.wave.2.fill"),
                                   12, palette.textSecondary);
    sound.shape = FaceShape::roundedRect;
    sound.radius = 7;
    sound.fill = palette.surfaceElevated;
    sound.fixedSize = QSizeF(28, 28);
    soundButton_->setFace(sound);
    soundButton_->setHelp(playback.isMuted() ? QStringLiteral("Sound On") : QStringLiteral("Sound Off"));

    KitFace time = KitFace::label(playback.timeText(), kitFont(11, Weight::regular, true), palette.textSecondary);
    time.fixedSize = QSizeF(82, 16);
    time.alignment = Qt::AlignRight | Qt::AlignVCenter;
    timeLabel_->setFace(time);

    // While the slider is held, the pointer decides its position. The blocker keeps this update
    // from emitting the slider's signals.
    if (!slider_->isSliderDown()) {
        const QSignalBlocker quiet(slider_);
        // A progress of 0.25 puts the slider at 250.
        slider_->setValue(static_cast<int>(std::lround(playback.progress() * sliderSteps)));
    }
}

} // namespace TamsioMac
