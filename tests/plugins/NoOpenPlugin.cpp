// A library without the open entry point (the loader logs and skips it).
extern "C" __attribute__ ((visibility ("default"))) int NotAPlugin() { return 0; }
