#include "platform/winclass.h"

// Control window procedures, defined in their own files, are declared here beside their row.
namespace {
const BUILTINCLASS BUILTIN_CLASSES[] = {
    {nullptr, 0, nullptr},  // rows without a name are skipped (keeps the table non-empty)
};
}

std::span<const BUILTINCLASS> GetBuiltinClasses()
{
    return BUILTIN_CLASSES;
}
