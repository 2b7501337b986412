#pragma once
// Web addresses opened with SDL's URL opener, on a worker thread: on Linux it waits for xdg-open,
// which may wait for the browser, and the game must not stop meanwhile. When SDL's opener fails,
// xdg-open is started directly once more.
namespace demolab {

// Makes it Application's platform opener.
void InstallSdlUrlOpener();
// Writes what the worker threads found (a failure, the fallback's result) to the log; on the main
// thread, once a frame.
void FlushUrlOpenerLog();
// Waits up to `seconds` for the openers started so far to finish (tests, and the end of a run).
bool WaitForUrlOpeners(double seconds);

}  // namespace demolab
