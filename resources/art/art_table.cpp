/*
 * Builds the table on first use, so registrars can run in any order of static initialisation.
 */
#include "resources/art/art.h"

std::vector<ArtEntry>& ArtTable()
{
    static std::vector<ArtEntry> table;
    return table;
}
