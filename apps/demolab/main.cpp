#include "platform/core/Scene.h"
int main() { demolab::Scene s; s.Tick(1.f/60); return 0; }
