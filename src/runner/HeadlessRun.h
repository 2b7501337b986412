#pragma once
// The headless run: a session on the fixed clock of kHeadlessFrameSeconds per frame, then its report.
#include <iosfwd>

#include "runner/RunnerOptions.h"

namespace demolab {

// The whole headless run; returns the process exit status (kExitOk, kExitReportNotWritten,
// kExitBadInput). Messages go to `err`, a "-" report to `out`.
int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace demolab
