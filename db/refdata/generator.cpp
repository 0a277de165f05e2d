#include "db/refdata/generator.h"

#include "db/refdata/tsv.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace refdata {

int runGenerator(int argc, char** argv, const std::string& name,
                 const std::function<std::string(const std::string& dataDir)>& makeSql) {
    if (argc != 3) {
        std::cerr << "usage: " << name << " DATA_FOLDER OUT.sql\n";
        return 2;
    }
    const std::string out = argv[2];
    std::string sql;
    try {
        sql = makeSql(argv[1]);
    } catch (const DataError& e) {
        std::cerr << name << ": " << e.what() << "\n";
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
            std::cerr << name << ": cannot write " << temp << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::cerr << name << ": cannot replace " << out << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

}  // namespace refdata
