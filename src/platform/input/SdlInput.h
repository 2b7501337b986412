#pragma once
// Bridge from SDL2 to the input facility (library demolab_input_sdl). The header has no SDL types.
//
// Windowed app, per frame: for each SDL_PollEvent result call FeedSdlEvent(&event); then
// InputSystem::Update(); then Scene::Tick(...); then ApplySdlCursorState() (relative mouse mode and
// cursor visibility follow InputSystem's cursor state). Call ShutdownSdlInput() before SDL_Quit.
namespace demolab {

// `sdlEvent` points at an SDL_Event. Keys (by scan code), mouse (mouse events SDL synthesises from
// touches are skipped), game controllers (opened when added), fingers and focus loss are handled.
void FeedSdlEvent(const void* sdlEvent);
void ApplySdlCursorState();
void ShutdownSdlInput();
// The Clipboard is SDL's from now on (SDL's video must be up).
void InstallSdlClipboard();

}  // namespace demolab
