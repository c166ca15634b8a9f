/*
 * Holds the app's English texts in one hash keyed by string, and looks them up. Most keys are
 * dotted identifiers, but some are the shown English text itself, such as "Copy (⌘V)" or "M4A · ".
 * A few map to text unlike their key, such as "MP4" to "No saving". localized and localizedFormat
 * share the table and fall back to the key when it is absent, and localizedKeys lists the keys the
 * table holds.
 */
#include "TamsioMac/Models/AppStrings.h"

#include <QHash>

namespace TamsioMac {
namespace {

// The English text of every key the app shows. Shortcuts name Ctrl and Alt, and files are shown
// in the desktop's file manager, so no text speaks of another platform's keys or programs.
const QHash<QString, QString>& table() {
    // A function-local static, built on the first call from any of the three public functions and
    // shared afterwards. The language makes that first initialisation thread-safe, and every later
    // call only reads. The literals are plain char strings, which QString reads as UTF-8, so a key
    // such as "⌘V READY" matches the same text passed as a UTF-16 view. Entries whose text holds
    // %1 are meant for localizedFormat; fetched through localized, the %1 stays in the returned
    // text.
    static const QHash<QString, QString> texts{
        // Menus and commands
        {"Tamsio", "Tamsio"},
        {"cmd.open_media", "Open Files…"},
        {"cmd.open_folder", "Open Folder…"},
        {"dropzone.toggle_btn", "Show or Hide Drop Shelf"},
        {"action.try_sample_video", "Try a Sample Video"},
        {"action.try_sample_image", "Try a Sample Screenshot"},
        {"action.try_sample_pdf", "Try a Sample PDF"},
        {"action.clear_completed", "Clear Finished"},
        // Item actions
        {"action.copy_cmd_v", "Copy (Ctrl+V to paste)"},
        {"action.copied_cmd_v", "Copied, Ctrl+V to paste"},
        {"action.done", "Done"},
        {"action.preview_5s", "5-Second Preview"},
        {"action.reveal", "Show in Folder"},
        {"action.stop", "Stop"},
        {"action.trash_original", "Move Original to Trash"},
        {"Copy (⌘V)", "Copy (Ctrl+V)"},
        {"Reveal in Finder", "Show in Folder"},
        {"⌘V READY", "CTRL+V READY"},
        {"hud.drag_hint", "Drag to share"},
        {"action.close", "Close"},
        // Modes and presets
        {"umode.smart", "Smart"},
        {"umode.smart.sub", "Best size for the quality, every file type"},
        {"umode.target", "Target Size"},
        {"umode.target.sub", "Fit videos under a size limit"},
        {"umode.archive", "High Quality"},
        {"umode.archive.sub", "Keep the most detail"},
        {"umode.target_cap_label", "Size limit"},
        {"preset.custom_mb", "Custom Size"},
        {"archive.high", "High Quality"},
        {"archive.balanced", "Balanced"},
        {"archive.max_space", "Smallest File"},
        {"output.beside_source", "Next to the original"},
        {"output.staging_only", "Temporary folder only"},
        {"appearance.system", "System"},
        {"appearance.light", "Light"},
        {"appearance.dark", "Dark"},
        // Drop shelf
        {"dropzone.header", "Drop to compress"},
        {"dropzone.hint", "Drop files on a zone"},
        {"dropzone.smart", "Smart Shrink"},
        {"dropzone.mov_sub", "Lossless MOV to MP4"},
        {"dropzone.smart_sub", "Smaller, same look"},
        {"dropzone.half_sub", "Half the dimensions"},
        {"dropzone.short_pill", "Drop Shelf"},
        // Main window
        {"drop.title", "Drop files to compress"},
        {"drop.subtitle_v2", "Videos, images, PDFs and audio. Nothing leaves this computer."},
        {"drop.choose_files", "Choose Files…"},
        {"drop.choose_folder", "Choose Folder…"},
        {"drop.add_more", "Add Files…"},
        {"drop.add_folder", "Add Folder…"},
        {"empty.card3.title", "Private by design"},
        {"empty.card3.desc", "Every file is compressed on this computer."},
        {"header.pin_window", "Keep Window on Top"},
        {"toolbar.rerun_short", "Run Again"},
        {"toolbar.settings", "Settings"},
        // The gallery card's badge when an output saved less than one percent, whatever its kind.
        {"MP4", "No saving"},
        {"queue.title", "Queue (%1)"},
        {"queue.saved_prefix", "Saved"},
        {"sample.try_prefix", "No files at hand? Try a sample:"},
        {"stats.lifetime_saved", "Saved in total"},
        {"status.already_compact", "Already compact, skipped"},
        {"status.cancelled", "Cancelled"},
        // Why a file could not be read, said instead of the library's text
        {"failure.file_gone", "The file is gone: it was moved, renamed or deleted."},
        {"failure.no_permission", "Tamsio is not allowed to read this file. Check its permissions."},
        {"failure.unreadable", "The file is damaged or in a format Tamsio cannot read."},
        {"status.bar.clipboard", "Clipboard"},
        {"status.bar.screen_on", "Screenshots: watching %1"},
        {"status.bar.screen_off", "Screenshots: off"},
        {"notice.no_supported_files", "None of these files can be compressed."},
        {"notice.moved_to_trash", "Moved %1 to the Trash."},
        {"notice.trash_failed", "The file could not be moved to the Trash. It is at %1"},
        {"notice.queue_full", "The queue is full: %1 files were not added. Add them again once some have finished."},
        {"notice.queue_full_one", "The queue is full: 1 file was not added. Add it again once some have finished."},
        {"open_panel.media_files", "Media files"},
        {"open_panel.choose_files", "Choose Files to Compress"},
        {"open_panel.choose_folder", "Choose a Folder to Compress"},
        {"notice.output_not_moved", "The result could not be placed beside its source. It is in %1"},
        {"notice.trash_needs_output", "%1 stays: its result is not saved outside the temporary folder."},
        // Compare sheet
        {"compare.title", "Compare"},
        {"compare.mode_toggle", "Toggle"},
        {"compare.mode_split", "Side by Side"},
        {"compare.compressed", "Compressed"},
        {"compare.original", "Original"},
        {"compare.source_full", "Source"},
        {"compare.slice_size", "5-second slice"},
        // Menu-bar popover
        {"menubar.drop_hint", "Drop files here"},
        {"menubar.drop_sub", "or click to choose"},
        {"menubar.choose_folder", "Choose a Folder…"},
        {"menubar.open_workspace", "Open Window"},
        {"menubar.quit", "Quit"},
        {"menubar.recent", "Recent"},
        // Automation
        {"auto.clipboard_watch", "Watch the Clipboard"},
        {"auto.clipboard_watch.sub", "Compress media you copy"},
        {"clipboard.watch_unavailable_wayland",
         "Not available on Wayland: the desktop tells an app of clipboard changes only while one of its windows has the focus"},
        {"auto.copy_clipboard", "Copy Results"},
        {"auto.copy_clipboard.sub", "Put each result on the clipboard"},
        {"screenauto.title", "Shrink New Screenshots"},
        {"screenauto.sub", "Compress screenshots and recordings as they appear"},
        {"screenauto.folder_label", "Screenshot folder"},
        {"screenauto.choose_prompt", "Choose"},
        {"screenauto.choose_message", "Choose the folder your screenshots are saved in"},
        {"screenauto.started_notice", "Watching %1 for new screenshots."},
        {"watch.title", "Watch a Folder"},
        {"watch.explain_sub", "Compress files added to one folder of your choice"},
        {"watch.folder_label", "Folder"},
        {"watch.not_set", "Not chosen"},
        {"watch.choose_btn", "Choose…"},
        {"watch.change_btn", "Change…"},
        {"watch.choose_prompt", "Choose"},
        {"watch.choose_message", "Choose a folder to watch"},
        {"watch.desktop_default", "Desktop"},
        {"clip.image_data", "Copied images (PNG)"},
        {"clip.tiff_data", "Copied images (TIFF)"},
        {"clip.image_files", "Copied image files"},
        {"clip.video_files", "Copied video files"},
        {"clip.pdf_files", "Copied PDF files"},
        {"clip.audio_files", "Copied audio files"},
        {"clip.image_data.sub", "Pictures copied from a browser or an image editor"},
        {"clip.tiff_data.sub", "Pictures some programs copy as TIFF"},
        {"clip.video_files.sub", "Video files copied in the file manager"},
        {"clip.image_files.sub", "Image files copied in the file manager"},
        {"clip.pdf_files.sub", "PDF files copied in the file manager"},
        {"clip.audio_files.sub", "Audio files copied in the file manager"},
        // Options
        {"opt.codec", "Codec"},
        {"opt.floating_hud", "Show Result Card"},
        {"opt.floating_hud.sub", "A small card announces each finished file"},
        {"opt.preserve_60fps", "Keep 60 fps"},
        {"opt.strip_gps", "Remove Location"},
        {"section.archive_quality", "Quality"},
        {"section.image_hint", "How images are re-encoded"},
        // Settings window
        {"settings.search_placeholder", "Search settings"},
        {"settings.group.automation", "Automation"},
        {"settings.group.drops", "Drops"},
        {"settings.group.file_types", "File Types"},
        {"settings.group.support", "Support"},
        {"settings.tab.general", "General"},
        {"settings.tab.screen_folders", "Screen & Folders"},
        {"settings.tab.clipboard", "Clipboard"},
        {"settings.tab.video", "Video"},
        {"settings.tab.images", "Images"},
        {"settings.tab.audio", "Audio"},
        {"settings.tab.drop_shelf", "Drop Shelf"},
        {"settings.tab.floating_hud", "Result Card"},
        {"settings.tab.about", "About"},
        {"settings.general.sub", "Where results go and how the app behaves"},
        {"settings.screen_folders.sub", "Compress new screenshots and files in a folder"},
        {"settings.clipboard.sub", "Compress what you copy"},
        {"settings.video.sub", "Codec, quality and frame rate"},
        {"settings.pdf.sub", "Resolution of re-rendered pages"},
        {"settings.audio.sub", "Bit rate of AAC audio"},
        {"settings.drop_shelf.sub", "A shelf at the top of the screen for quick drops"},
        {"settings.appearance", "Appearance"},
        {"settings.appearance.sub", "Light, dark or as the desktop"},
        {"settings.analytics", "Share Anonymous Usage"},
        {"settings.analytics.sub", "Counts of features used; never file names or contents"},
        {"settings.output_location", "Save Results"},
        {"settings.output_location.sub", "Where compressed files are placed"},
        {"settings.quit_on_close", "Quit When the Window Closes"},
        {"settings.quit_on_close.sub", "Otherwise Tamsio keeps running in the panel's tray"},
        {"settings.quit_on_close.sub_no_tray", "This desktop has no tray to keep Tamsio in: closing its window quits it"},
        {"settings.strip_gps.sub", "Remove the location from shared videos and images"},
        {"settings.codec.sub", "HEVC is smaller; H.264 plays everywhere"},
        {"settings.archive_quality.sub", "Quality of the Smart mode"},
        {"settings.60fps.sub", "Keep frame rates above 30 fps"},
        {"settings.video.remux_mov", "Convert MOV to MP4 Losslessly"},
        {"settings.video.remux_mov.sub", "Repackage without re-encoding when possible"},
        {"settings.image_format", "Format"},
        {"settings.image_format.sub", "Smart keeps the best format for each image"},
        {"settings.image_quality", "Quality"},
        {"settings.image_quality.sub", "Higher quality, larger files"},
        {"settings.pdf_preset", "Preset"},
        {"settings.pdf_preset.sub", "Resolution of each page"},
        {"settings.audio_bitrate", "Bit Rate"},
        {"settings.audio_bitrate.sub", "The highest AAC bit rate used"},
        {"settings.hud_format_bar", "Show Format Buttons"},
        {"settings.hud_format_bar.sub", "Re-run a result in another format from the card"},
        {"settings.preset_zones_title", "Drop Zones"},
        {"settings.test_drop_shelf", "Show the Shelf"},
        {"settings.search_clear", "Clear the search"},
        {"action.close", "Close"},
        {"settings.drop_shelf.wayland_title", "Shortcuts Are Off on Wayland"},
        {"settings.drop_shelf.wayland_note",
         "Wayland shows no app the keys and drags of other windows, so the shelf's own triggers are off. "
         "Bind a keyboard shortcut in your desktop's settings to the command: tamsio --toggle-shelf"},
        {"settings.about.files_count", "%1 files compressed"},
        {"M4A · ", "M4A · %1"},
        // MCP and CLI
        {"mcp.title", "Use Tamsio from AI Agents"},
        {"mcp.subtitle", "The command-line tool runs as an MCP server for coding agents"},
        {"mcp.one_sentence_title", "Tell your agent"},
        {"mcp.copy_one_sentence", "Copy Prompt"},
        {"mcp.prompt_copied", "Prompt copied"},
        {"mcp.recommended_badge", "Recommended"},
        {"mcp.advanced_manual", "Manual set-up"},
        {"mcp.copy_json", "Copy"},
        {"mcp.copy_cli", "Copy Link Line"},
        {"mcp.cli_path_note",
         "The copied command links tamsio-cli into ~/.local/bin, creating that folder. The folder must be on "
         "your PATH for the command name to work."},
        {"mcp.open_cli_setup", "Terminal Set-Up…"},
        {"mcp.tools_summary", "Six tools: inspect media, compress video, convert MOV to MP4, compress image, PDF and audio."},
        {"mcp.agent_prompt_template",
         "Add the MCP server \"tamsio\" to your configuration: it runs the command %1 with the "
         "argument mcp. Then use its tools to compress media files on this computer."},
    };
    // Returned by reference. The hash lives until the program ends, so callers may keep the
    // reference.
    return texts;
}

} // namespace

// A plain lookup that falls back to the key itself. localized(u"action.done") gives "Done", while
// localized(u"HEVC"), absent from the table, gives "HEVC". This fallback lets pickers pass display
// text such as "200 DPI" straight through.
QString localized(QStringView key) {
    const auto& texts = table();
    // The view is copied into a QString because the hash is keyed by QString, so each call builds
    // one temporary string and hashes it.
    const auto found = texts.constFind(key.toString());
    // A missing key yields the key text, never an empty string, so a gap in the table shows on
    // screen as its key.
    return found == texts.cend() ? key.toString() : *found;
}

// Looks up a template and fills its %1 with `argument`. "queue.title" is "Queue (%1)", so the
// argument "12" gives "Queue (12)". In the same way, "M4A · " becomes "M4A · " followed by the
// argument.
QString localizedFormat(QStringView key, const QString& argument) {
    const auto& texts = table();
    const auto found = texts.constFind(key.toString());
    // With no entry there is no template, so the argument is appended to the key. An absent key
    // "Files: " with "3" gives "Files: 3".
    if (found == texts.cend()) return key.toString() + argument;
    // QString::arg fills the lowest-numbered placeholder, and every template in the table uses %1
    // only. The argument is inserted as it is, in one pass, so a %1 inside the argument is not
    // expanded again.
    return found->arg(argument);
}

// QHash::keys returns each key once, in the hash's own order. That order is unspecified and can
// differ between runs, so sort the list where a stable order matters.
QStringList localizedKeys() { return table().keys(); }

} // namespace TamsioMac
