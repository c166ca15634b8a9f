#pragma once

#include <string_view>

// The names by which metadata items are addressed: key spaces, common keys, identifiers
// ("<key space>/<key>", with bytes outside printable ASCII written as %XX) and data types. These
// are the standard QuickTime names, so files written here read the same everywhere.
namespace VideoCore {

namespace MetadataKeySpace {
inline constexpr std::string_view common = "comn";
inline constexpr std::string_view quickTimeMetadata = "mdta";
inline constexpr std::string_view quickTimeUserData = "udta";
} // namespace MetadataKeySpace

namespace MetadataCommonKey {
inline constexpr std::string_view creationDate = "creationDate";
inline constexpr std::string_view location = "location";
inline constexpr std::string_view make = "make";
inline constexpr std::string_view model = "model";
inline constexpr std::string_view title = "title";
inline constexpr std::string_view description = "description";
inline constexpr std::string_view artist = "artist";
inline constexpr std::string_view author = "author";
inline constexpr std::string_view copyrights = "copyrights";
inline constexpr std::string_view software = "software";
inline constexpr std::string_view albumName = "albumName";
} // namespace MetadataCommonKey

namespace MetadataIdentifier {
inline constexpr std::string_view commonCreationDate = "common/creationDate";
inline constexpr std::string_view commonLocation = "common/location";

inline constexpr std::string_view quickTimeMetadataCreationDate = "mdta/com.apple.quicktime.creationdate";
inline constexpr std::string_view quickTimeMetadataLocationISO6709 = "mdta/com.apple.quicktime.location.ISO6709";
inline constexpr std::string_view quickTimeMetadataMake = "mdta/com.apple.quicktime.make";
inline constexpr std::string_view quickTimeMetadataModel = "mdta/com.apple.quicktime.model";

inline constexpr std::string_view quickTimeUserDataCreationDate = "udta/%A9day";
inline constexpr std::string_view quickTimeUserDataLocationISO6709 = "udta/%A9xyz";
inline constexpr std::string_view quickTimeUserDataMake = "udta/%A9mak";
inline constexpr std::string_view quickTimeUserDataModel = "udta/%A9mod";
} // namespace MetadataIdentifier

namespace MetadataDataType {
inline constexpr std::string_view utf8 = "com.apple.metadata.datatype.UTF-8";
inline constexpr std::string_view quickTimeMetadataLocationISO6709 =
    "com.apple.metadata.datatype.QuickTimeMetadataLocation-ISO6709";
} // namespace MetadataDataType

} // namespace VideoCore
