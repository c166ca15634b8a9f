/*
 * Translates between the library's flat metadata dictionary and metadata items through one table
 * of meanings, each entry giving a common key, an mdta key, the library's user-data name, the atom
 * and its full identifier. itemForLibraryKey picks the key space by whether the key holds a dot:
 * dotted keys become mdta items, the rest udta items, and a table match adds the common key.
 * libraryKeyForItem goes the other way, trying the item's identifier, then its key space and key,
 * then its common key, and yields either a dotted key or a table entry's mdta key, or nothing.
 * Both directions share findEntry and escapedKey.
 */
#include "VideoCore/Platform/FFmpeg/MetadataKeyTable.h"

#include "VideoCore/Models/MetadataIdentifiers.h"

#include <array>

namespace VideoCore {

namespace {

// One meaning and every name it goes by. An empty name: the meaning has no such form.
struct KeyEntry {
    std::string_view commonKey;
    std::string_view quickTimeKey;    // the mdta key
    std::string_view userDataName;    // the library's name for the user-data atom
    std::string_view userDataAtom;    // the atom's type as UTF-8 text
    // Held as the whole identifier text, key space included, because libraryKeyForItem compares it
    // against an item's complete identifier.
    std::string_view userDataIdentifier;
};

constexpr std::string_view quickTimePrefix = "com.apple.quicktime.";

// Author and software have only an mdta form; their empty user-data fields never match, since
// findEntry turns away an empty name and a non-empty name never equals "".
constexpr std::array<KeyEntry, 11> keyTable{{
    {MetadataCommonKey::location, "com.apple.quicktime.location.ISO6709", "location", "\u00A9xyz",
     MetadataIdentifier::quickTimeUserDataLocationISO6709},
    {MetadataCommonKey::creationDate, "com.apple.quicktime.creationdate", "date", "\u00A9day",
     MetadataIdentifier::quickTimeUserDataCreationDate},
    {MetadataCommonKey::make, "com.apple.quicktime.make", "make", "\u00A9mak", MetadataIdentifier::quickTimeUserDataMake},
    {MetadataCommonKey::model, "com.apple.quicktime.model", "model", "\u00A9mod",
     MetadataIdentifier::quickTimeUserDataModel},
    {MetadataCommonKey::title, "com.apple.quicktime.title", "title", "\u00A9nam", "udta/%A9nam"},
    {MetadataCommonKey::description, "com.apple.quicktime.description", "description", "\u00A9des", "udta/%A9des"},
    {MetadataCommonKey::artist, "com.apple.quicktime.artist", "artist", "\u00A9ART", "udta/%A9ART"},
    {MetadataCommonKey::author, "com.apple.quicktime.author", "", "", ""},
    {MetadataCommonKey::copyrights, "com.apple.quicktime.copyright", "copyright", "\u00A9cpy", "udta/%A9cpy"},
    {MetadataCommonKey::software, "com.apple.quicktime.software", "", "", ""},
    {MetadataCommonKey::albumName, "com.apple.quicktime.album", "album", "\u00A9alb", "udta/%A9alb"},
}};

// Keys the library makes up for its own bookkeeping; they are not metadata of the file.
constexpr std::array<std::string_view, 5> libraryKeys{"major_brand", "minor_version", "compatible_brands", "encoder",
                                                      MetadataKeyTable::movieHeaderCreationTimeKey};

// A linear scan through a pointer to one KeyEntry field that returns the first matching entry.
// Rejecting an empty name up front keeps a lookup of "" from landing on the author or software
// entry.
template <typename Field>
const KeyEntry* findEntry(Field field, std::string_view name) {
    if (name.empty()) return nullptr;
    for (const auto& entry : keyTable)
        if (entry.*field == name) return &entry;
    return nullptr;
}

// Identifier text of a key: bytes outside printable ASCII, '%' and '/' as %XX.
std::string escapedKey(std::string_view key) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(key.size());
    for (unsigned char byte : key) {
        // Space, '%' and '/' are escaped along with control bytes and bytes of 0x7F and above. For
        // example, "my key/1" becomes "my%20key%2F1": 0x20 gives '2','0' and '/' (0x2F) gives
        // '2','F'. A UTF-8 character is escaped byte by byte.
        if (byte > 0x20 && byte < 0x7F && byte != '%' && byte != '/') {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xF];
        }
    }
    return escaped;
}

// Any dot counts, so "a.b" is handled as a QuickTime metadata key.
bool isReverseDNSKey(std::string_view key) { return key.find('.') != std::string_view::npos; }

// The key a QuickTime metadata identifier or key names, when it can be written as such.
std::optional<std::string> quickTimeKey(std::string_view key) {
    // A dotted key is passed through unchanged. An undotted key that is not in the table gives
    // nothing, so it is never written.
    if (const auto* entry = findEntry(&KeyEntry::quickTimeKey, key)) return std::string(entry->quickTimeKey);
    if (isReverseDNSKey(key)) return std::string(key);
    return std::nullopt;
}

std::optional<std::string> quickTimeKeyOf(const KeyEntry* entry) {
    if (!entry) return std::nullopt;
    return std::string(entry->quickTimeKey);
}

} // namespace

// For example, "make" becomes a udta item whose key is the atom text, with the table's identifier
// and common key make. "com.apple.quicktime.make" becomes an mdta item whose identifier is the key
// space, a slash and the escaped key. An unknown undotted key such as "comment" keeps its own
// text.
std::optional<MetadataItem> MetadataKeyTable::itemForLibraryKey(std::string_view key, std::string_view value) {
    for (auto libraryKey : libraryKeys)
        if (key == libraryKey) return std::nullopt;

    MetadataItem item;
    item.key = std::string(key);
    item.dataType = std::string(MetadataDataType::utf8);
    item.value = std::string(value);
    if (isReverseDNSKey(key)) {
        item.keySpace = std::string(MetadataKeySpace::quickTimeMetadata);
        item.identifier = std::string(MetadataKeySpace::quickTimeMetadata) + "/" + escapedKey(key);
        if (const auto* entry = findEntry(&KeyEntry::quickTimeKey, key)) item.commonKey = std::string(entry->commonKey);
        return item;
    }
    item.keySpace = std::string(MetadataKeySpace::quickTimeUserData);
    if (const auto* entry = findEntry(&KeyEntry::userDataName, key)) {
        // The key is replaced by the atom's text, which libraryKeyForItem looks up first for the
        // udta space.
        item.key = std::string(entry->userDataAtom);
        item.identifier = std::string(entry->userDataIdentifier);
        item.commonKey = std::string(entry->commonKey);
    } else {
        item.identifier = std::string(MetadataKeySpace::quickTimeUserData) + "/" + escapedKey(key);
    }
    return item;
}

std::optional<std::string> MetadataKeyTable::libraryKeyForItem(const MetadataItem& item) {
    if (item.identifier) {
        std::string_view identifier = *item.identifier;
        // The space is the text before the first slash. Without a slash, the space is the whole
        // identifier and the name is empty, which no lookup matches.
        std::string_view space = identifier.substr(0, identifier.find('/'));
        std::string_view name = space.size() < identifier.size() ? identifier.substr(space.size() + 1) : "";
        if (space == MetadataKeySpace::quickTimeMetadata) {
            if (auto key = quickTimeKey(name)) return key;
        } else if (space == MetadataKeySpace::quickTimeUserData) {
            // Only identifiers listed in the table map here. Any other udta identifier falls
            // through to the key-space checks below.
            if (auto key = quickTimeKeyOf(findEntry(&KeyEntry::userDataIdentifier, identifier))) return key;
        } else if (space == "common") {
            if (auto key = quickTimeKeyOf(findEntry(&KeyEntry::commonKey, name))) return key;
        }
    }
    // Reached when there is no identifier or the identifier gave no key.
    if (item.keySpace && item.keyText()) {
        const std::string& key = *item.keyText();
        std::optional<std::string> mapped;
        if (*item.keySpace == MetadataKeySpace::quickTimeMetadata) mapped = quickTimeKey(key);
        else if (*item.keySpace == MetadataKeySpace::common) mapped = quickTimeKeyOf(findEntry(&KeyEntry::commonKey, key));
        else if (*item.keySpace == MetadataKeySpace::quickTimeUserData) {
            // The atom form is tried before the library's name, so both an item read from a file
            // (key in atom form) and one carrying "make" map to the same mdta key.
            const KeyEntry* entry = findEntry(&KeyEntry::userDataAtom, key);
            mapped = quickTimeKeyOf(entry ? entry : findEntry(&KeyEntry::userDataName, key));
        }
        if (mapped) return mapped;
    }
    // The last resort: a common key maps only through the table.
    if (item.commonKey) return quickTimeKeyOf(findEntry(&KeyEntry::commonKey, *item.commonKey));
    return std::nullopt;
}

} // namespace VideoCore
