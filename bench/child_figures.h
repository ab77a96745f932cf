#pragma once

#include <map>
#include <sstream>
#include <string>

namespace porlak::bench {

// What a benchmark measured, by name. Cases run in child processes of their own, so that
// one case's memory is not another's; a child prints its figures a name and a value a line.
using Figures = std::map<std::string, double>;

inline Figures read_figures(const std::string& text)
{
    Figures figures;
    std::istringstream lines(text);
    std::string name;
    double value;
    while (lines >> name >> value)
        figures[name] = value;
    return figures;
}

}  // namespace porlak::bench
