// Nothing of its own: the target only parses headers once for others (see
// cmake/Precompiled.cmake); main() lets it be a program too.
int main() { return 0; }
