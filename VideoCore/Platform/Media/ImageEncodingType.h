#pragma once

#include <string_view>

namespace VideoCore {

// The file types the image encoder writes.
enum class ImageEncodingType { jpeg, heic, png };

// The uniform type identifier of an encoding type ("public.jpeg", "public.heic", "public.png").
constexpr std::string_view uniformTypeIdentifier(ImageEncodingType type) {
    switch (type) {
    case ImageEncodingType::jpeg: return "public.jpeg";
    case ImageEncodingType::heic: return "public.heic";
    case ImageEncodingType::png: return "public.png";
    }
    return {};
}

} // namespace VideoCore
