// Arbitrary condition texts (from the user data block, reference conditions
// or the editor) rendered for both editions, and the reference grid's line
// wrap of the result: never out of bounds, every byte kept, no line longer
// than asked.

#include "feed/core/ConditionEditor.h"
#include "feed/core/ScreeningConditions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int perLine = data[0] % 64;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    for (const bool simplified : { false, true }) {
        const QByteArray shown = vxap::RenderCondition(text, simplified);
        const QList<QByteArray> lines = vxap::wrapDoubleByteLines(shown, perLine);
        if (lines.join() != shown)
            __builtin_trap();
        for (const QByteArray& line : lines) {
            if (line.isEmpty() || line.size() > std::max(perLine, 2))
                __builtin_trap();
        }
    }
    // The editor starting on the text: Back always shortens it, down to empty.
    vxap::ConditionEditor editor;
    editor.load(text);
    for (qsizetype before = editor.text().size(); before > 0; before = editor.text().size()) {
        editor.back();
        if (editor.text().size() >= before)
            __builtin_trap();
    }
    return 0;
}
