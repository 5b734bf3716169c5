// The application module is made of its layers' static libraries, linked in whole (see
// app/CMakeLists.txt); this file only gives the library target a source of its own.
