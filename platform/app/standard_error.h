#pragma once
// A line for whoever started the program, on its standard error: the handle
// it was given (a pipe, a file, a console), or else the console of the
// process that started it. A GUI program gets no console of its own, so
// without either the line goes nowhere.

#include <string>

void WriteStandardErrorLine(const std::string& line);
