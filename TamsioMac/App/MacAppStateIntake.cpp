#include "TamsioMac/App/MacAppState.h"

namespace TamsioMac {

// Intake of files is not built yet: a drop on the shelf takes nothing in.
void MacAppState::enqueueFromDropZone(const QList<QUrl>&, DropPresetZone) {}

} // namespace TamsioMac
