#pragma once
#include <QString>
#include <QVariantMap>

// Where the app sends its usage events; the real client and test fakes implement it.
class AnalyticsTracking {
public:
    virtual ~AnalyticsTracking() = default;
    virtual void track(const QString& event, const QVariantMap& properties = {}) = 0;
};
