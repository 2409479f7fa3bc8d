#pragma once

#include <string_view>

#include "operations/Operations.h"

namespace quelvora::test {

// A care row of the context menu and the command line whose run is `run`
// (a probe standing in for the real one): on both kinds, without marks,
// input or question, and allowed after a run (after_run, --then).
inline operations::Operation probeCareRow(std::string_view command,
                                          void (*run)(Session& session, const operations::Request& request),
                                          const char* menuText) {
    return operations::Operation{
        .command = command,
        .appears = operations::kContextMenuAndCommandLine,
        .control = std::nullopt,
        .kinds = operations::kBothKinds,
        .buttonKinds = operations::kBothKinds,
        .usesMarks = false,
        .input = operations::InputStep::None,
        .codeInput = nullptr,
        .confirmation = nullptr,
        .run = run,
        .recordParameter = {},
        .menuText = menuText,
        .afterRun = true,
    };
}

}  // namespace quelvora::test
