#include "TamsioCLI/TamsioCLI.h"

#include <clocale>

int main(int argc, char** argv) {
    // Number texts never follow the user's locale; keep the C locale for everything.
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return Tamsio::TamsioCLI::main(arguments);
}
