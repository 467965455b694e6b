#include "VersionTextEditor.h"

namespace Linkora
{
void VersionTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setHighlightedRegion ({ getCaretPosition(), getCaretPosition() });
}
} // namespace Linkora
