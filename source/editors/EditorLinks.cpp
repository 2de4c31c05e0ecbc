#include "source/editors/EditorLinks.h"

namespace EditorLinks {

// STAND-IN: the character editor (CharacterEditorState) is not in the build yet.
PxStatePtr characterEditor(const std::string&, bool) { return nullptr; }
// STAND-IN: the chart editor (ChartingState) is not in the build yet.
PxStatePtr chartEditor() { return nullptr; }

}  // namespace EditorLinks
