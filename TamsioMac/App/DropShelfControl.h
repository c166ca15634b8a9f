#pragma once

#include "TamsioMac/Models/DropPresetZone.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace TamsioMac {

// The floating drop shelf, one for the whole app.
class DropShelfControl {
public:
    using DropHandler = std::function<void(const QList<QUrl>& urls, DropPresetZone zone)>;

    virtual ~DropShelfControl() = default;

    // Hands the shelf what to call, on the GUI thread, when files are dropped on a zone, and
    // installs its global triggers.
    virtual void configure(DropHandler onDropFiles) = 0;
    virtual bool isVisible() const = 0;
    // `trigger` names what opened the shelf for the usage event ("button_or_shortcut", ...).
    virtual void show(const QString& trigger) = 0;
    virtual void hide() = 0;
};

} // namespace TamsioMac
