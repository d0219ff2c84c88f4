// Preloaded into the launcher by the window smoke test: libraries opened at run time (the GL driver, the
// cursor theme reader) stay loaded until the process ends. Unloaded at exit, their caches would show up
// as leaks the leak checker cannot name, and hide any real leak of ours behind them.

extern "C" int dlclose(void*) {
    return 0;
}
