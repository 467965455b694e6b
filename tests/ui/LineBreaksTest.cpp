// Where lines of Latin, Japanese, Chinese and Korean text break, and that Latin text wraps
// exactly as the toolkit's own wrapping did.

#include "ui/toolkit/LineBreaks.h"
#include "ui/toolkit/VornFaces.h"

#include <gtest/gtest.h>

namespace Linkora
{
namespace
{
/** The CJK face the program draws Japanese with, which has Latin letters too. */
juce::Font lineBreaksFont() { return VornFaces::load ("Meiryo").withHeight (16.0f); }

/** The lines of the text wrapped at that width, each without the blanks it ends with. */
juce::StringArray wrappedLines (const juce::String& text, float width)
{
    juce::GlyphArrangement glyphs;
    LineBreaks::addWrappedText (glyphs, lineBreaksFont(), text, 0.0f, 0.0f, width);
    juce::StringArray lines;
    float baseline = 0.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        if (i == 0 || glyph.getBaselineY() != baseline)
            lines.add ({});
        baseline = glyph.getBaselineY();
        if (glyph.getCharacter() != '\n')
            lines.getReference (lines.size() - 1) += juce::String::charToString (glyph.getCharacter());
    }
    for (auto& line : lines)
        line = line.trimEnd();
    return lines;
}

struct WrapCase
{
    const char* what;
    const char* text;
    const char* fitting;  // the width is that of this text, plus a pixel
    std::vector<const char*> lines;
};

// Each width is that of a first line that would break in a wrong place: at the only blank,
// before closing punctuation, after an opening bracket, inside a word or a number.
const WrapCase wrapCases[] {
    { "a Latin name at the start stays with the text after it", "Torvane が応答しません。", "Torvane が応答し",
      { "Torvane が応答し", "ません。" } },
    { "a name inside Japanese text moves whole", "再起動してから VornNet Linkora を開く", "再起動してから VornNet Li",
      { "再起動してから VornNet", "Linkora を開く" } },
    { "no line starts with a full stop", "応答しません。再起動", "応答しません", { "応答しませ", "ん。再起動" } },
    { "no line ends with an opening bracket", "インストールしませんでした（エラー 68）。", "インストールしませんでした（",
      { "インストールしませんでした", "（エラー 68）。" } },
    { "an error number stays with its word and its bracket", "インストールしませんでした（エラー 68）。",
      "インストールしませんでした（エラー 6", { "インストールしませんでした（エ", "ラー 68）。" } },
    { "no line starts with a small kana", "ファームウェア", "ファームウ", { "ファーム", "ウェア" } },
    { "no line starts with a prolonged sound mark", "ダウンロード", "ダウンロ", { "ダウン", "ロード" } },
    { "a question ends its line with its mark and the character before", "送信しますか？", "送信しますか",
      { "送信しま", "すか？" } },
    { "the last character keeps company", "再インストールしてください。", "再インストールしてくださ",
      { "再インストールしてくだ", "さい。" } },
    { "so does the last character before a line feed", "保存できません\n取り外す", "保存できませ",
      { "保存できま", "せん", "取り外す" } },
    { "and before a path that follows its sentence on a line of its own", "保存できませんでした。/home/user/.local",
      "保存できませんでし", { "保存できませんで", "した。", "/home/user/.local" } },
    { "a number stays whole", "合計12345歩", "合計1234", { "合計", "12345歩" } },
    { "Chinese breaks between characters but not before a comma", "请将手环插入计算机，以同步", "请将手环插入计算机",
      { "请将手环插入计算", "机，以同步" } },
    { "Korean breaks at the blank before a word, not inside it", "동기화가 완료되었습니다", "동기화가 완료되",
      { "동기화가", "완료되었습니다" } },
    { "a Korean question keeps its last syllables and its mark", "기기를 재설정할까요?", "기기를 재설정할까",
      { "기기를", "재설정할까요?" } },
    { "a Korean error number in brackets breaks only at its blank", "설치하지 못했습니다 (오류 23)",
      "설치하지 못했습니다 (오", { "설치하지 못했습니다", "(오류 23)" } },
    { "a Latin name in Korean text breaks at the blank after it", "VornNet 서비스에 연결", "VornNet 서비",
      { "VornNet", "서비스에 연결" } },
    { "a Korean word wider than the line is cut where it overflows", "데이터가재설정되었습니다", "데이터가재설",
      { "데이터가재설", "정되었습니다" } },
    { "Latin breaks after blanks", "Plug in your band", "Plug in your", { "Plug in your", "band" } },
    { "a line feed always breaks", "保存しました。\n取り外してください", "保存しました。取り外してください",
      { "保存しました。", "取り外してください" } },
    { "a word wider than the line is cut where it overflows", "Supercalifragilistic", "Supercalifragili",
      { "Supercalifragili", "stic" } },
};

TEST (LineBreaks, WrapsEachScriptByItsRules)
{
    const auto font = lineBreaksFont();
    for (const auto& c : wrapCases)
    {
        SCOPED_TRACE (c.what);
        const float width = font.getStringWidthFloat (juce::String::fromUTF8 (c.fitting)) + 1.0f;
        juce::StringArray expected;
        for (const auto* line : c.lines)
            expected.add (juce::String::fromUTF8 (line));
        const auto lines = wrappedLines (juce::String::fromUTF8 (c.text), width);
        EXPECT_EQ (lines, expected) << lines.joinIntoString (" / ");
    }
}

// Text without CJK characters keeps the toolkit's own layout to the pixel, at every width,
// in every placement: the Latin languages must not move.
TEST (LineBreaks, LatinTextLaysOutAsTheToolkitDoes)
{
    const auto font = VornFaces::load ("Trade Gothic").withHeight (16.0f);
    const char* texts[] {
        "Plug in your band to sync it.", "  leading blanks and  double  blanks ", "Supercalifragilistic word",
        "Line one\nline two\r\nline three", "A (bracketed) word, and punctuation: yes!", "x",
    };
    const juce::Justification placements[] { juce::Justification::topLeft, juce::Justification::centred,
                                             juce::Justification::right };
    for (const auto* text : texts)
        for (const auto placement : placements)
            for (float width = 4.0f; width < 260.0f; width += 9.5f)
            {
                SCOPED_TRACE (juce::String (text) + " at " + juce::String (width));
                juce::GlyphArrangement ours, toolkit;
                LineBreaks::addWrappedText (ours, font, text, 3.0f, 20.0f, width, placement, 2.0f);
                toolkit.addJustifiedText (font, text, 3.0f, 20.0f, width, placement, 2.0f);
                ASSERT_EQ (ours.getNumGlyphs(), toolkit.getNumGlyphs());
                for (int i = 0; i < ours.getNumGlyphs(); ++i)
                {
                    EXPECT_FLOAT_EQ (ours.getGlyph (i).getLeft(), toolkit.getGlyph (i).getLeft()) << i;
                    EXPECT_FLOAT_EQ (ours.getGlyph (i).getBaselineY(), toolkit.getGlyph (i).getBaselineY()) << i;
                }
            }
}

// The pieces between break opportunities, with the blanks kept on the side each user wants
// them: joined, they give the text back.
TEST (LineBreaks, SplitsTextWhereLinesMayBreak)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> leading, trailing;
    };
    const Case cases[] {
        { "Plug in  your band", { "Plug", " in", "  your", " band" }, { "Plug ", "in  ", "your ", "band" } },
        { "VornNet を開く。", { "VornNet を", "開く。" }, { "VornNet を", "開く。" } },
        { "（エラー 68）です", { "（エ", "ラー 68）", "です" }, { "（エ", "ラー 68）", "です" } },
        { "데이터가 모두 지워집니다.", { "데이터가", " 모두", " 지워집니다." }, { "데이터가 ", "모두 ", "지워집니다." } },
        { "", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 (c.text));
        juce::StringArray leading, trailing;
        for (const auto* piece : c.leading)
            leading.add (juce::String::fromUTF8 (piece));
        for (const auto* piece : c.trailing)
            trailing.add (juce::String::fromUTF8 (piece));
        EXPECT_EQ (LineBreaks::splitWithLeadingBlanks (juce::String::fromUTF8 (c.text)), leading);
        EXPECT_EQ (LineBreaks::splitWithTrailingBlanks (juce::String::fromUTF8 (c.text)), trailing);
    }
}
} // namespace
} // namespace Linkora
