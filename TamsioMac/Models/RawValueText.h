#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QString>

#include <optional>

namespace TamsioMac {

// Raw values of the string-valued enumerations as Qt strings. They are ASCII case names.
template <typename E>
QString rawValueText(E value) {
    const auto raw = VideoCore::rawValue(value);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

template <typename E>
std::optional<E> fromRawValueText(const QString& raw) {
    const QByteArray bytes = raw.toUtf8();
    return VideoCore::fromRawValue<E>(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace TamsioMac
