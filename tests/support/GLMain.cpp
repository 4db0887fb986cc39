// Linked only into the GL test executable: Mesa and dbus leak a few kilobytes
// at exit, which is not ours to fix, so leak detection is off there.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
