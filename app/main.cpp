// Quindaro: angle practice for school children.
#include "app/Startup.h"

int main(int argc, char** argv) { return qd::RunProgram(argc, argv); }
