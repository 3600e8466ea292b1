// A library with none of the functions of the one it stands in for: placed ahead in the
// library path under that library's name, it is what a program finds when the library is
// missing or of another version.
