#pragma once
// A content folder of a test's own: a picture every field may name, and the files the test
// writes, without the scenes of the shipped content.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/storage/TempDir.h"

namespace cr::test {

struct ContentFolder {
    static constexpr const char* picture = "p.svg";
    TempDir dir;

    ContentFolder() { write(picture, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>"); }

    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((dir.path / relative).parent_path());
        std::ofstream(dir.path / relative) << text;
    }

    // One case named `name` with one weapon per rarity list ("<name> 0" to "<name> 4", priced
    // 1 to 5), all showing the folder's picture.
    static nlohmann::json catalogueCase(const std::string& name) {
        nlohmann::json c = {{"caseName", name}, {"caseImage", picture}, {"caseKeyImage", picture}, {"keyPrice", 1.5}};
        const char* lists[] = {"caseWeaponBlue", "caseWeaponPurple", "caseWeaponPink", "caseWeaponRed",
                               "caseWeaponYellow"};
        for (int level = 0; level < 5; ++level)
            c[lists[level]] = {
                {{"itemName", name + " " + std::to_string(level)}, {"itemPrice", level + 1}, {"itemSprite", picture}}};
        return c;
    }

    // A catalogue file's content: `cases` with two conditions (Worn from wear 0.5, at half
    // the price) and a variant of one drop in four at three times the price.
    static nlohmann::json catalogue(nlohmann::json cases) {
        return {{"conditions",
                 {{{"name", "Fine"}, {"below", 0.5}, {"priceFactor", 1}},
                  {{"name", "Worn"}, {"below", 1}, {"priceFactor", 0.5}}}},
                {"tallied", {{"name", "Counted"}, {"share", 0.25}, {"priceFactor", 3}}},
                {"cases", std::move(cases)}};
    }
};

} // namespace cr::test
