#pragma once

#include "TamsioMac/Models/QuickReprocessAction.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace TamsioMac {

// What the floating result card shows for one finished item.
struct ResultCardContent {
    QString title;
    std::int64_t beforeBytes = 0;
    std::int64_t afterBytes = 0;
    std::optional<QString> detailText;
    bool copiedToClipboard = false;
    std::optional<QUrl> outputURL;
    QImage thumbnail; // null when there is none
    QList<QuickReprocessAction> formatActions;
    std::optional<QuickReprocessAction> activeAction;
    std::function<void(const QuickReprocessAction&)> onQuickAction;
    std::function<void()> onCopyAgain;
};

// The floating card that announces a finished item, one for the whole app (GUI thread only).
class ResultCardPresenting {
public:
    virtual ~ResultCardPresenting() = default;

    // Replaces whatever card is showing and arms its dismissal.
    virtual void show(const ResultCardContent& content) = 0;
    virtual void dismiss() = 0;
};

} // namespace TamsioMac
