/*
 * Turns path items into JSON and into SVG path text. For the text, the letter decides how many
 * numbers a command takes, and that count alone then picks the layout, so commands of equal length
 * share one form.
 */
#include "engine/render/PathItem.h"

#include "engine/model/JsonWriter.h"

namespace brivo {
namespace {

// Gives -1 for anything that is not a single known letter, which is distinct from the 0 of a close
// command.
int numbersNeeded(const std::string& letter)
{
    if (letter.size() != 1)
        return -1;
    switch (letter[0]) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'T':
    case 't':
        return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v':
        return 1;
    case 'C':
    case 'c':
        return 6;
    case 'S':
    case 's':
    case 'Q':
    case 'q':
        return 4;
    case 'A':
    case 'a':
        return 7;
    case 'Z':
    case 'z':
        return 0;
    default:
        return -1;
    }
}

// Non-finite numbers become null, as JSON has no form for them.
std::string itemJsonText(const PathItem& item)
{
    std::string out = "[" + jsonStringText(item.letter);
    for (double v : item.values)
        out += "," + (std::isfinite(v) ? jsNumberText(v) : std::string("null"));
    return out + "]";
}

} // namespace

Json PathItem::toJson() const
{
    Json array = Json::array();
    array.push_back(letter);
    for (double v : values)
        array.push_back(v);
    return array;
}

std::string pathItemsToSvgPath(const PathItems& items)
{
    std::string out;
    for (const PathItem& item : items) {
        int n = numbersNeeded(item.letter);
        if (n < 0)
            continue;
        // Only a shortage is an error: numbers beyond n are ignored. An M with the single value 0
        // throws with ["M",0] in the message, and the text built so far is lost.
        if (static_cast<int>(item.values.size()) < n)
            throw Error("Invalid path item: " + itemJsonText(item));
        const auto& v = item.values;
        auto num = [&](int i) { return jsNumberText(v[i]); };
        std::string text;
        // The count 0 belongs to Z and z alone, so both are written as Z. A Q with 1, 2, 3, 4
        // becomes "Q 1 2, 3 4".
        switch (n) {
        case 0:
            text = "Z";
            break;
        case 1:
            text = item.letter + " " + num(0);
            break;
        case 2:
            text = item.letter + " " + num(0) + " " + num(1);
            break;
        case 4:
            text = item.letter + " " + num(0) + " " + num(1) + ", " + num(2) + " " + num(3);
            break;
        case 6:
            text = item.letter + " " + num(0) + " " + num(1) + ", " + num(2) + " " + num(3) + ", " + num(4)
                + " " + num(5);
            break;
        case 7:
            text = item.letter;
            for (int i = 0; i < 7; ++i)
                text += " " + num(i);
            break;
        }
        if (!out.empty())
            out += " ";
        out += text;
    }
    return out;
}

} // namespace brivo
