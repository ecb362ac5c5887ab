// The file scanner: items read from a file in 4096-byte chunks, whole across
// the chunk borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcommon/scanners.h"
#include "kvtest/env.h"
#include "win/kernel.h"

namespace {

// Writes a text to a file, reads it back through the file scanner and compares the items. ScanFile
// opens the handle, gives it to the scanner and collects tokens until a call returns something
// other than 0. The contents are laid out so that items fall across the borders of the chunks
// read.
class FileScannerTest : public kvtest::SandboxTest {
protected:
    // Every item the scanner gives for a file holding `content`.
    std::vector<std::string> ScanFile(const std::string& content, char separator, int16_t crFlag) {
        auto path = tmp() / "items.txt";
        kvtest::WriteFile(path, content);
        HFILE file = _lopen(path.c_str(), OF_READ);
        EXPECT_NE(file, HFILE_ERROR);
        FileScanner scanner;
        FileScannerOpen(&scanner, file, separator, crFlag);
        std::vector<std::string> items;
        // Each token is copied into a string before the next call can replace it. The count limit
        // stops a scanner that never ends.
        while (FileScannerNext(&scanner) == 0 && items.size() < 100000)
            items.push_back(scanner.tokenizer.token.c_str());
        // The handle is closed only after the last read, because the scanner reads the file as it
        // goes.
        _lclose(file);
        return items;
    }
};

TEST_F(FileScannerTest, ItemAcrossTheChunkBorderArrivesWhole) {
    // With 4096-byte chunks, 4090 letters and the comma leave room for five bytes, so the second
    // item is split after "borde".
    std::string first(kFileScanChunk - 6, 'x');
    std::string second = "border-crossing-item-0123456789";
    std::vector<std::string> items = ScanFile(first + "," + second + ",last", ',', 0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], first);
    EXPECT_EQ(items[1], second);
    EXPECT_EQ(items[2], "last");
}

TEST_F(FileScannerTest, ManyChunksOfMixedItems) {
    std::string content;
    std::vector<std::string> expected;
    // Filler of 0 to 299 letters varies the item lengths, so the borders of more than five chunks
    // meet items at different places.
    for (int i = 0; content.size() < 5 * kFileScanChunk; ++i) {
        std::string item = "item" + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 300), 'a' + i % 26);
        if (i % 7 == 0) {
            // A quoted item holding the separator and a doubled quote.
            content += "'" + item + ", it''s'";
            expected.push_back(item + ", it's");
        } else {
            content += item;
            expected.push_back(item);
        }
        // Blanks and line ends around a separator are not part of an item. The content also ends
        // with a separator, which adds no empty item.
        content += i % 3 == 0 ? " ,\n" : ",";
    }
    EXPECT_EQ(ScanFile(content, ',', 0), expected);
}

TEST_F(FileScannerTest, CarriageReturnsSeparateItemsWhenAsked) {
    // With the flag set, "\r\n" separates once and leaves no empty item between its two
    // characters.
    EXPECT_EQ(ScanFile("alpha\r\nbeta\r\ngamma", ',', 1), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(ScanFile("alpha\r\nbeta", ',', 0), (std::vector<std::string>{"alpha\r\nbeta"}));
}

TEST_F(FileScannerTest, EmptyFileEndsAtOnce) { EXPECT_TRUE(ScanFile("", ',', 0).empty()); }

}  // namespace
