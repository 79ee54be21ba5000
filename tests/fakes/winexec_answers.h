#pragma once
// What WinExec answers, as Windows and Wine do; fakes that start programs
// take these names from here.

struct WinExecAnswers {
    static constexpr unsigned fileNotFound = 2;
    static constexpr unsigned badFormat = 11;
    static constexpr unsigned started = 33;
};
