// growth-reference DATA_FOLDER OUT.sql
//
// Writes the growth reference rows of the database (db/vanto/reference/growth.sql)
// from the published data folder (the one holding growth/who2006, ...). OUT "-"
// writes to standard output. The file is written beside the target and renamed,
// so a failed run leaves the old file in place.
#include "db/growth/growthreference.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: growth-reference DATA_FOLDER OUT.sql\n";
        return 2;
    }
    const std::string out = argv[2];
    std::string sql;
    try {
        sql = growthref::toSql(growthref::buildReference(argv[1]));
    } catch (const growthref::DataError& e) {
        std::cerr << "growth-reference: " << e.what() << "\n";
        return 1;
    }
    if (out == "-") {
        std::cout << sql;
        return std::cout.good() ? 0 : 1;
    }
    const std::string temp = out + ".new";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << sql;
        f.close();
        if (!f) {
            std::cerr << "growth-reference: cannot write " << temp << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::cerr << "growth-reference: cannot replace " << out << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
