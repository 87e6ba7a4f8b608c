// Prints the scene table of docs/integration.md, markers included, for
// pasting over the old one when the vocabulary changes.
#include <iostream>

#include "scene_table.h"

int main() {
    std::string error;
    const auto enumerators = camsched_test::EnumeratorsOf(CAMSCHED_HOST_HEADER, &error);
    if (!error.empty() || enumerators.empty()) {
        std::cerr << "scene_table_doc: " << (error.empty() ? "no enumerators found" : error) << "\n";
        return 2;
    }
    std::cout << camsched_test::SceneTable(enumerators);
    return 0;
}
