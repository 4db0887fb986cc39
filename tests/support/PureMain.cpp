// Linked only into the pure test executable. Opening an audio device makes
// SDL connect to dbus, which keeps a buffer for the process's life when a
// display is set; that leak is not ours, every other one is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
