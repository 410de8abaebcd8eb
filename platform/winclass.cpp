#include "platform/winclass.h"

#include "platform/editcontrol.h"
#include "platform/richedit.h"

// Control window procedures, defined in their own files, are declared here beside their row.
namespace {
const BUILTINCLASS BUILTIN_CLASSES[] = {
    {nullptr, 0, nullptr},  // rows without a name are skipped (keeps the table non-empty)
    {"edit", 0, EditWndProc},
    {"RichEdit20A", 0, RichEditWndProc},
};
}

std::span<const BUILTINCLASS> GetBuiltinClasses()
{
    return BUILTIN_CLASSES;
}
