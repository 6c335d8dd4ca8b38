/*
 * Checks how script text becomes calls, errors and warnings. Most tests give ParseScript a short
 * source and compare the argument words and bytes, or the exact message with its line and column,
 * both counted from 1. One error anywhere in a script leaves it without calls. The last tests
 * drive ScriptParser line by line, comparing its quick path and its check-only mode with the full
 * parse, and bounding the memory it holds. The mangled lines come from generators with fixed
 * seeds, so a failure comes back on the next run.
 */
#include "host/script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace vidi {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Used as the failure text of checks on the number of errors, and as a compact way to compare a
// whole error list at once.
std::string Dump(const std::vector<ScriptError>& errors) {
  std::string out;
  for (const ScriptError& e : errors) out += FormatError("s", e) + "\n";
  return out;
}

// A parsed call copied out of the list that holds it, so that it outlives it.
struct Call {
  struct Argument {
    Arg kind = Arg::None;
    // Numbers are kept as their 16-bit pattern, so -1 is 0xFFFF here.
    uint16_t word = 0;
    // The bytes as they go to memory, with the count byte or terminator already added.
    Bytes data;
  };
  int line = 0;
  std::string text;
  const Operation* op = nullptr;
  std::vector<Argument> args;
};

// The text and each argument's bytes are copied into storage of their own; the operation stays a
// pointer to the table's entry, so tests may compare it by address.
Call Copy(const ScriptCall& c) {
  Call call{c.line, std::string(c.text), c.op, {}};
  for (const ScriptArg& a : c.args) call.args.push_back({a.kind, a.word, Bytes(a.data.begin(), a.data.end())});
  return call;
}

std::vector<Call> Calls(const Script& script) {
  std::vector<Call> calls;
  for (const ScriptCall& c : script.calls) calls.push_back(Copy(c));
  return calls;
}

// Parses a script that must be free of errors and hold exactly one call.
Call OnlyCall(std::string_view source) {
  Script script = ParseScript(source);
  EXPECT_THAT(script.errors, IsEmpty()) << Dump(script.errors);
  EXPECT_EQ(script.calls.size(), 1u) << source;
  // With no call parsed, the failure is already recorded above, and an empty Call is returned
  // instead of indexing an empty list.
  return script.calls.empty() ? Call{} : Copy(script.calls[0]);
}

// Takes its length from the view, so zero bytes inside the text are kept.
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(ScriptNumbers, AcceptedForms) {
  struct Case { const char* text; uint16_t word; };
  // Signed and unsigned spellings share the 16 bits: 65535 and -1 both give 0xFFFF, and -0x10
  // gives 65536 - 16 = 0xFFF0. Leading zeros do not make a number octal: 007 is 7.
  const Case cases[] = {
      {"0", 0},           {"65535", 0xFFFF},   {"-32768", 0x8000}, {"-1", 0xFFFF},
      {"0x10", 0x10},     {"-0x10", 0xFFF0},   {"0XfF", 0xFF},     {"0xFFFF", 0xFFFF},
      {"-0x8000", 0x8000}, {"007", 7},         {"-0", 0},
  };
  for (const Case& c : cases) {
    Call call = OnlyCall(std::string("SetZoom ") + c.text);
    ASSERT_EQ(call.args.size(), 1u);
    EXPECT_EQ(call.args[0].kind, Arg::Unsigned);
    EXPECT_EQ(call.args[0].word, c.word) << c.text;
  }
}

TEST(ScriptNumbers, RejectedForms) {
  struct Case { const char* text; const char* message; };
  // The range ends are tried one step outside, in decimal and in hex. The long row of nines must
  // be told as out of range too, not wrap round to some small value while its digits are added up.
  const Case cases[] = {
      {"65536", "number '65536' is out of the 16-bit range (-32768 to 65535)"},
      {"-32769", "number '-32769' is out of the 16-bit range (-32768 to 65535)"},
      {"0x10000", "number '0x10000' is out of the 16-bit range (-32768 to 65535)"},
      {"-0x8001", "number '-0x8001' is out of the 16-bit range (-32768 to 65535)"},
      {"99999999999999999999999", "number '99999999999999999999999' is out of the 16-bit range (-32768 to 65535)"},
      {"1a", "bad number '1a'"},
      {"0x", "bad number '0x'"},
      {"-", "bad number '-'"},
      {"+5", "bad number '+5'"},
      {"1.5", "bad number '1.5'"},
      {"0xG", "bad number '0xG'"},
      {"--1", "bad number '--1'"},
  };
  for (const Case& c : cases) {
    Script script = ParseScript(std::string("SetZoom ") + c.text);
    EXPECT_THAT(script.calls, IsEmpty());
    ASSERT_EQ(script.errors.size(), 1u) << c.text << "\n" << Dump(script.errors);
    // "SetZoom " fills columns 1 to 8, so the argument starts at column 9.
    EXPECT_EQ(script.errors[0].column, 9);
    EXPECT_EQ(script.errors[0].message, c.message);
  }
}

// Numbers beyond their argument's range and texts their font cannot show are
// warned of, where they stand; the call is made as written all the same.
TEST(ScriptWarnings, WrappedNumbersAndTextTheFontCannotShow) {
  struct Case {
    const char* line;
    // Whole formatted lines, in order; an empty list means that the line must give no warning.
    std::vector<std::string> warnings;
  };
  // A signed argument takes the word less 65536 when its top bit is set: 40000 - 65536 = -25536.
  // For a colour index only the low byte counts: 0x0105 gives 5, and -1, the word 0xFFFF, gives
  // 255. Column 8 in the first case is where 40000 stands.
  const Case cases[] = {
      {"Circle 40000 0 5 5 1", {"s:1:8: warning: Circle argument cx: 40000 is beyond -32768 to 32767 and becomes -25536"}},
      {"SetZoom -1", {"s:1:9: warning: SetZoom argument z: -1 is beyond 0 to 65535 and becomes 65535"}},
      {"SetColour 0x0105", {"s:1:11: warning: SetColour argument index: 0x0105 is beyond 0 to 255; its low byte, 5, is used"}},
      {"SetColour -1", {"s:1:11: warning: SetColour argument index: -1 is beyond 0 to 255; its low byte, 255, is used"}},
      {"DriverEntry -2", {"s:1:13: warning: DriverEntry argument magic: -2 is beyond 0 to 65535 and becomes 65534"}},
      {"Circle -32768 32767 0 65535 255", {"s:1:23: warning: Circle argument ry: 65535 is beyond -32768 to 32767 and becomes -1"}},
      {"BoardLabel \"10 k\xCE\xA9 \xE2\x80\x93 caf\xC3\xA9\" 0 0",
       {"s:1:12: warning: BoardLabel argument text: the 8x8 font has no \"\xCE\xA9\", \"\xE2\x80\x93\", \"\xC3\xA9\": its bytes "
        "(0xCE 0xA9 0xE2 0x80 0x93 0xC3 0xA9) draw the glyph of the byte less 0x80 under an overbar, those of 0x80 to "
        "0x9F nothing"}},
      {"BoardTextRel 9 \"A\\x01\\x85\\xC1\" 0 0",  // \xC1 is an overbarred A, as meant
       {"s:1:16: warning: BoardTextRel argument text: the 8x8 font has no glyph for 0x01 0x85: 0x00 to 0x1F and 0x80 "
        "to 0x9F draw nothing"}},
      {"StrokeLabel \"\\x16\\x04\\x9F\" 0 0 2",
       {"s:1:13: warning: StrokeLabel argument text: the stroke font has no glyph for 0x16 0x9F: 0x16 to 0x1F draw "
        "nothing, 0x96 to 0x9F an overbar"}},
      {"StrokeText 9 \"\xC3\xA9\" 0 0 2",
       {"s:1:14: warning: StrokeText argument text: the stroke font has no \"\xC3\xA9\": its bytes (0xC3 0xA9) draw the "
        "glyph of the byte less 0x80 under an overbar"}},
      // Nothing to warn of: in range, not read, after the text's end, raw bytes, data that is no text.
      {"SetColour 255", {}},
      {"Reserved18 -1 65535 -32768", {}},
      {"BoardText 9 \"ok\\x00\\x01\" 0 0", {}},
      {"BoardLabel x\"02 01 CE\" 0 0", {}},
      {"PutBitmap \"\xC3\xA9\" 1 1 0 0 7 0 0", {}},
      {"Circle 40000 0 5 5 x", {}},  // a line with an error warns of nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Script script = ParseScript(c.line);
    std::vector<std::string> warnings;
    for (const ScriptWarning& w : script.warnings) warnings.push_back(FormatWarning("s", w));
    EXPECT_EQ(warnings, c.warnings);
  }
  // The warning tells what the driver will make of the number, but the call keeps the word as
  // written.
  EXPECT_EQ(OnlyCall("Circle 40000 0 5 5 1").args[0].word, 40000) << "the word a host would pass";
  EXPECT_EQ(OnlyCall("SetColour 0x0105").args[0].word, 0x0105) << "the driver takes its low byte";

  std::string many;
  for (int i = 0; i < 150; ++i) many += "SetZoom -1\n";
  const Script capped = ParseScript(many);
  ASSERT_EQ(capped.warnings.size(), kMaxScriptWarnings + 1);
  EXPECT_EQ(FormatWarning("s", capped.warnings.back()), "s:101:1: warning: too many warnings; no more are shown");
  // Reaching the cap on warnings silences them but drops no call, unlike errors, which leave a
  // script without calls.
  EXPECT_EQ(capped.calls.size(), 150u);
}

// A quoted string gets the count byte or terminator its argument kind needs;
// raw bytes go to memory exactly as written.
TEST(ScriptPointerData, PerKind) {
  // The field arg is the index of the pointer argument in the call, which is not the first one for
  // BoardText and DrawDots.
  struct Case { const char* source; int arg; Arg kind; Bytes data; };
  // The same "hi" becomes h i 0 for a terminated text, 2 h i for a counted one, and stays bare for
  // a bitmap or a dot list. Bytes written as x"..." gain nothing, even when the count byte
  // disagrees with what follows, as in 05 41. An empty string still has its terminator or its zero
  // count.
  const Case cases[] = {
      {"BoardText 10 \"hi\" 0 0", 1, Arg::Text, {'h', 'i', 0}},
      {"BoardText 10 \"\" 0 0", 1, Arg::Text, {0}},
      {"BoardText 10 x\"68 69\" 0 0", 1, Arg::Text, {'h', 'i'}},
      {"BoardLabel \"hi\" 1 2", 0, Arg::CountedText, {2, 'h', 'i'}},
      {"BoardLabel \"\" 1 2", 0, Arg::CountedText, {0}},
      {"BoardLabel x\"05 41\" 1 2", 0, Arg::CountedText, {5, 'A'}},
      {"PutBitmap \"AB\" 1 2 0 0 7 0 0", 0, Arg::Bitmap, {'A', 'B'}},
      {"PutBitmap x\"81 18\" 1 2 0 0 7 0 0", 0, Arg::Bitmap, {0x81, 0x18}},
      {"PutBitmap x\"8118ff\" 1 3 0 0 7 0 0", 0, Arg::Bitmap, {0x81, 0x18, 0xFF}},
      {"PutBitmap x\"\" 0 0 0 0 0 0 0", 0, Arg::Bitmap, {}},
      {"DrawDots 1 \"ab\"", 1, Arg::DotList, {'a', 'b'}},
      {"DrawDots 1 x\"0A 00\t0B 00\"", 1, Arg::DotList, {10, 0, 11, 0}},
      {R"(BoardText 1 "\"\\\x00\xfF\x41z" 0 0)", 1, Arg::Text, {'"', '\\', 0, 0xFF, 'A', 'z', 0}},
      {"BoardText 1 \"caf\xC3\xA9\" 0 0", 1, Arg::Text, {'c', 'a', 'f', 0xC3, 0xA9, 0}},
  };
  for (const Case& c : cases) {
    Call call = OnlyCall(c.source);
    // Stops before the indexing below when the call came out with too few arguments.
    ASSERT_LT(c.arg, static_cast<int>(call.args.size())) << c.source;
    EXPECT_EQ(call.args[c.arg].kind, c.kind) << c.source;
    EXPECT_EQ(call.args[c.arg].data, c.data) << c.source;
  }
}

TEST(ScriptPointerData, CountedStringLimit) {
  std::string ok(255, 'a');
  Call call = OnlyCall("BoardLabel \"" + ok + "\" 0 0");
  // The count byte comes on top of the 255 characters, which is also the largest count one byte
  // can hold.
  ASSERT_EQ(call.args[0].data.size(), 256u);
  EXPECT_EQ(call.args[0].data[0], 255);

  Script script = ParseScript("BoardLabel \"" + ok + "a\" 0 0");
  ASSERT_EQ(script.errors.size(), 1u) << Dump(script.errors);
  // The error points at the opening quote, after the 11 characters of "BoardLabel ".
  EXPECT_EQ(script.errors[0].column, 12);
  EXPECT_EQ(script.errors[0].message, "counted string is too long (256 characters; at most 255)");
  // Raw bytes are taken as written, whatever their length.
  EXPECT_THAT(ParseScript("BoardLabel x\"" + std::string(600, 'f') + "\" 0 0").errors, IsEmpty());
}

TEST(ScriptPointerData, CallDataLimitCountsAddedBytes) {
  // 32767 characters plus the terminator fit exactly; one more does not.
  Call call = OnlyCall("BoardText 1 \"" + std::string(32767, 'a') + "\" 0 0");
  // The limit is on the bytes sent, not on the characters written: 32767 + 1 for the terminator
  // makes 32768. One more character in the next script makes 32769 and is refused.
  EXPECT_EQ(call.args[1].data.size(), 32768u);
  Script script = ParseScript("BoardText 1 \"" + std::string(32768, 'a') + "\" 0 0");
  ASSERT_EQ(script.errors.size(), 1u) << Dump(script.errors);
  EXPECT_EQ(script.errors[0].column, 13);
  EXPECT_THAT(script.errors[0].message, StartsWith("data for BoardText is too large"));

  std::string pairs;
  // A pair takes 4 bytes, so 8192 pairs would fill the 32768 bytes exactly and 8193 make 32772.
  for (int i = 0; i < 8193; ++i) pairs += " (1,2)";
  script = ParseScript("DrawDots 8193" + pairs);
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_THAT(script.errors[0].message, StartsWith("data for DrawDots is too large"));
}

TEST(ScriptDotList, PairsBecomeLittleEndianWords) {
  Call call = OnlyCall("DrawDots 3 (10,10) (1,0) (0,1)");
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_EQ(call.args[0].word, 3);
  EXPECT_EQ(call.args[1].kind, Arg::DotList);
  // Each pair is x then y, two bytes each with the low byte first: (10,10) gives 10 0 10 0.
  EXPECT_EQ(call.args[1].data, (Bytes{10, 0, 10, 0, 1, 0, 0, 0, 0, 0, 1, 0}));

  call = OnlyCall("DrawDots 5 ( -1 ,\t0x1234 )");  // the count need not match
  // The count says 5 but only the one written pair is in the data. Spaces and tabs inside the
  // parentheses are allowed, and -1 becomes FF FF.
  EXPECT_EQ(call.args[1].data, (Bytes{0xFF, 0xFF, 0x34, 0x12}));
  // The tab between the two numbers is folded to one space in the text; the spaces already there
  // stay.
  EXPECT_EQ(call.text, "DrawDots 5 ( -1 , 0x1234 )");

  call = OnlyCall("DrawDots 0");  // no pairs: an empty list
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_THAT(call.args[1].data, IsEmpty());
}

TEST(ScriptOutputs, LeftOutButPresentInArgs) {
  Call open = OnlyCall("OpenDisplay 1");
  // Outputs keep their places in args although the script does not write them: maxZoom, the only
  // number written, is at index 1, between the two outputs.
  ASSERT_EQ(open.args.size(), 3u);
  EXPECT_EQ(open.args[0].kind, Arg::SegmentOut);
  EXPECT_EQ(open.args[1].kind, Arg::Unsigned);
  EXPECT_EQ(open.args[1].word, 1);
  EXPECT_EQ(open.args[2].kind, Arg::ByteOut);
  // An output brings no bytes of its own from the script.
  EXPECT_THAT(open.args[0].data, IsEmpty());

  Call extent = OnlyCall("GetScreenExtent");
  ASSERT_EQ(extent.args.size(), 2u);
  EXPECT_EQ(extent.args[1].kind, Arg::WordOut);

  Call raster = OnlyCall("PrepareRasterRows 1000 50");
  ASSERT_EQ(raster.args.size(), 3u);
  EXPECT_EQ(raster.args[0].word, 1000);
  EXPECT_EQ(raster.args[1].word, 50);
  EXPECT_EQ(raster.args[2].kind, Arg::RasterOut);
}

// Every operation of the table parses with one written value per non-output argument.
TEST(ScriptOutputs, EveryTableOperationParses) {
  for (const Operation& op : Operations()) {
    std::string line = op.name;
    for (int i = 0; i < op.ArgCount(); ++i) {
      Arg kind = op.args[i].kind;
      // One raw byte is enough for a pointer argument, since raw bytes are taken as written; 7
      // serves as the number everywhere else. Outputs add nothing to the line, as a script leaves
      // them out.
      if (!IsOutput(kind)) line += IsPointer(kind) ? " x\"01\"" : " 7";
    }
    Call call = OnlyCall(line);
    // Compares addresses: the call must point at the table's own entry, not at a copy.
    EXPECT_EQ(call.op, &op);
    ASSERT_EQ(static_cast<int>(call.args.size()), op.ArgCount()) << line;
    for (int i = 0; i < op.ArgCount(); ++i) EXPECT_EQ(call.args[i].kind, op.args[i].kind) << line;
  }
}

TEST(ScriptDriverEntry, OneMagicNumber) {
  Call call = OnlyCall("DriverEntry 0xA5C3");
  EXPECT_EQ(call.op, &DriverEntryOperation());
  ASSERT_EQ(call.args.size(), 1u);
  // The call itself passes a pointer to a block, but the script writes only the magic number,
  // which is held in the argument's word.
  EXPECT_EQ(call.args[0].kind, Arg::HostBlock);
  EXPECT_EQ(call.args[0].word, 0xA5C3);
  EXPECT_EQ(call.text, "DriverEntry 0xA5C3");

  Script script = ParseScript("DriverEntry");
  ASSERT_EQ(script.errors.size(), 1u);
  // Only the start is compared, so the description of the argument may change freely.
  EXPECT_THAT(script.errors[0].message, ::testing::StartsWith("DriverEntry takes 1 argument (magic), got 0; missing magic: "));
}

TEST(ScriptLines, CommentsBlankLinesAndFolding) {
  Script script = ParseScript(
      "# a whole-line comment\n"
      "\n"
      "   \t\r\n"
      "\tLine  1\t2 3 4   # trailing comment\r\n"
      "BoardText 5 \"a # b  c\"   0 0#tight comment\n"
      "PutBitmap   x\"81  18\" 1 2 0 0 7 0 0\n"
      "CloseDisplay");  // the last line needs no newline
  ASSERT_THAT(script.errors, IsEmpty()) << Dump(script.errors);
  ASSERT_EQ(script.calls.size(), 4u);
  const std::vector<Call> calls = Calls(script);
  EXPECT_EQ(calls[0].line, 4);
  // Runs of spaces and tabs between arguments become one space, and the comment is cut off along
  // with the space before it.
  EXPECT_EQ(calls[0].text, "Line 1 2 3 4");
  EXPECT_EQ(calls[0].op, FindOperation("Line"));
  EXPECT_EQ(calls[0].args[3].word, 4);
  EXPECT_EQ(calls[1].line, 5);
  // Inside quotes nothing is folded and '#' starts no comment; after the closing quote a '#'
  // starts one even without a space before it.
  EXPECT_EQ(calls[1].text, "BoardText 5 \"a # b  c\" 0 0");
  // The length 9 is given so that the view takes in the terminator after the 8 characters; without
  // it the view would end at the zero.
  EXPECT_EQ(calls[1].args[1].data, ToBytes(std::string_view("a # b  c\0", 9)));
  EXPECT_EQ(calls[2].text, "PutBitmap x\"81  18\" 1 2 0 0 7 0 0");
  EXPECT_EQ(calls[3].line, 7);
  EXPECT_EQ(calls[3].text, "CloseDisplay");
}

// A script as editors write it: with a UTF-8 byte-order mark or without, its
// lines ended by '\n', "\r\n" or '\r' alone. Each gives the same calls at the
// same lines, and the same errors at the same lines and columns.
TEST(ScriptLines, ByteOrderMarkAndEveryLineEnd) {
  const std::vector<std::string> lines = {"SetZoom 70000", "# a comment", "", "Line 1 2 3", "SetColour 3"};
  const std::string expected = "s:1:9: number '70000' is out of the 16-bit range (-32768 to 65535)\n"
                               "s:4:1: Line takes 4 arguments (x1 y1 x2 y2), got 3; missing y2: end y, logical units\n";
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE((mark.empty() ? "" : "BOM, ") + std::string(end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF"));
      std::string source = mark;
      for (const std::string& line : lines) source += line + end;
      EXPECT_EQ(Dump(ParseScript(source).errors), expected);
      const Script good = ParseScript(mark + "SetZoom 2" + end + end + "SetColour 3" + end);
      ASSERT_THAT(good.errors, IsEmpty()) << Dump(good.errors);
      const std::vector<Call> calls = Calls(good);
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].line, 1);
      EXPECT_EQ(calls[0].text, "SetZoom 2");
      EXPECT_EQ(calls[1].line, 3);
    }
  }
  // Only at the start of the script: elsewhere the mark's bytes are no name.
  EXPECT_EQ(Dump(ParseScript("SetZoom 2\n\xEF\xBB\xBFSetZoom 2\n").errors),
            "s:2:1: expected an operation name, got byte 0xEF\n");
}

// One source with its single expected error. A case that gives a second error, or a call, fails.
struct ErrorCase {
  const char* source;
  int line;
  // Counted in bytes from 1, at the exact spot the message is about, which is often inside an
  // argument.
  int column;
  const char* message;
};

TEST(ScriptErrors, LineColumnAndMessage) {
  const ErrorCase cases[] = {
      {"line 1 2 3 4", 1, 1, "unknown operation 'line'; did you mean 'Line'?"},
      {"SetColor 1", 1, 1, "unknown operation 'SetColor'; did you mean 'SetColour'?"},
      {"  Frobnicate 1", 1, 3, "unknown operation 'Frobnicate'"},
      {"42 1", 1, 1, "expected an operation name, got '4'"},
      {"Line 1 2 3", 1, 1, "Line takes 4 arguments (x1 y1 x2 y2), got 3; missing y2: end y, logical units"},
      {"\n\n  Line 1 2 3 4 5", 3, 16, "Line takes 4 arguments (x1 y1 x2 y2), got 5"},
      {"CloseDisplay 1", 1, 14, "CloseDisplay takes no arguments, got 1"},
      {"SetColour", 1, 1, "SetColour takes 1 argument (index), got 0; missing index: colour index 0-15, low byte only; above 15 is "
       "ignored; in ghost mode every index but 0 becomes 15"},
      {"OpenDisplay 0 1 2", 1, 15,
       "OpenDisplay takes 1 argument (maxZoom), got 3; leave out the output arguments (bufferSegment status)"},
      {"DrawDots 1 (1,2) 3", 1, 18, "DrawDots takes 2 arguments (count list), got 3"},
      {"Line 1 \"a\" 3 4", 1, 8, "Line argument y1 must be a number, got a string"},
      {"Line 1 2 x\"00\" 4", 1, 10, "Line argument x2 must be a number, got x\"...\" bytes"},
      {"Line 1 2 3 four", 1, 12, "Line argument y2 must be a number, got 'four'"},
      {"Line (1,2) 2 3 4", 1, 6, "Line argument x1 must be a number, got a pair (x,y)"},
      {"BoardText 1 2 3 4", 1, 13, "BoardText argument text must be a string or x\"...\" bytes, got a number"},
      {"BoardText 1 (1,2) 3 4", 1, 13, "BoardText argument text must be a string or x\"...\" bytes, got a pair (x,y)"},
      {"DrawDots 1 2", 1, 12, "DrawDots argument list must be (x,y) pairs, x\"...\" bytes or a string, got a number"},
      {"BoardText 1 \"abc 0 0", 1, 13, "unterminated string"},
      {"BoardText 1 \"abc\\\" 0 0", 1, 13, "unterminated string"},
      {"BoardText 1 \"a\\qb\" 0 0", 1, 15, "bad escape '\\q'; use \\\", \\\\ or \\xNN"},
      {"BoardText 1 \"\\x4g\" 0 0", 1, 14, "bad escape: \\x needs two hex digits"},
      {"BoardText 1 \"ab\\x4\" 0 0", 1, 16, "bad escape: \\x needs two hex digits"},
      {"PutBitmap x\"0g\" 1 1 0 0 7 0 0", 1, 14, "bad hex in x\"...\": 'g'"},
      {"PutBitmap x\"12 3\" 1 1 0 0 7 0 0", 1, 16, "bad hex in x\"...\": unpaired digit"},
      {"PutBitmap x\"123\" 1 1 0 0 7 0 0", 1, 15, "bad hex in x\"...\": unpaired digit"},
      {"PutBitmap x\"12", 1, 11, "unterminated x\"...\""},
      {"SetZoom $", 1, 9, "unexpected character '$'"},
      {"SetZoom )", 1, 9, "unexpected character ')'"},
      {"SetZoom \xC3\xA9", 1, 9, "unexpected character byte 0xC3"},
      {"Line 1,2 3 4", 1, 7, "unexpected character ','; arguments are separated by spaces"},
      {"BoardText 1 \"a\"0 0", 1, 16, "unexpected character '0'; arguments are separated by spaces"},
      {"BoardText\"a\"", 1, 10, "unexpected character '\"'; arguments are separated by spaces"},
      {"DrawDots 1 (1 2)", 1, 15, "malformed pair: expected ',', got '2'"},
      {"DrawDots 1 (1,2", 1, 12, "malformed pair: missing ')'"},
      {"DrawDots 1 (1,2 # note)", 1, 12, "malformed pair: missing ')'"},
      {"DrawDots 1 (,2)", 1, 13, "malformed pair: expected a number, got ','"},
      {"DrawDots 1 (1,2,3)", 1, 16, "malformed pair: expected ')', got ','"},
      {"DrawDots 1 (1,99999)", 1, 15, "number '99999' is out of the 16-bit range (-32768 to 65535)"},
      {"DrawDots 1 (a,1)", 1, 13, "bad number 'a'"},
      {"Line 1 2\x01 3 4", 1, 9, "binary data (control byte 0x01); a script is text"},
      {"Line 1 2 3 4 # \x7F", 1, 16, "binary data (control byte 0x7F); a script is text"},
  };
  for (const ErrorCase& c : cases) {
    Script script = ParseScript(c.source);
    EXPECT_THAT(script.calls, IsEmpty()) << c.source;
    // Must stop the test here on a wrong count, as the lines below read errors[0].
    ASSERT_EQ(script.errors.size(), 1u) << c.source << "\n" << Dump(script.errors);
    EXPECT_EQ(script.errors[0].line, c.line) << c.source;
    EXPECT_EQ(script.errors[0].column, c.column) << c.source;
    EXPECT_EQ(script.errors[0].message, c.message) << c.source;
  }
}

TEST(ScriptErrors, AllReportedInOrderAndNoCallsMade) {
  // Two errors on the first line show that the parser goes on within a line after a bad argument,
  // and the third that it goes on to later lines.
  Script script = ParseScript("Line 1x 2 3 99999\nSetZoom 1\nBogus\n");
  EXPECT_THAT(script.calls, IsEmpty());  // the good line is not handed out either
  ASSERT_EQ(script.errors.size(), 3u) << Dump(script.errors);
  EXPECT_EQ(FormatError("a.vidi", script.errors[0]), "a.vidi:1:6: bad number '1x'");
  EXPECT_EQ(FormatError("a.vidi", script.errors[1]),
            "a.vidi:1:13: number '99999' is out of the 16-bit range (-32768 to 65535)");
  EXPECT_EQ(FormatError("a.vidi", script.errors[2]), "a.vidi:3:1: unknown operation 'Bogus'");
}

TEST(ScriptErrors, NulByteAndErrorCap) {
  // The length is given because the source holds a zero byte, at which a plain C string would end:
  // 13 bytes for the first line, then 12 for the second.
  Script script = ParseScript(std::string("CloseDisplay\nSetZoom \0 1\n", 25));
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_EQ(script.errors[0].line, 2);
  EXPECT_EQ(script.errors[0].column, 9);
  EXPECT_EQ(script.errors[0].message, "binary data (control byte 0x00); a script is text");

  std::string many;
  for (int i = 0; i < 500; ++i) many += "Bogus\n";
  script = ParseScript(many);
  // As with warnings, the cap is followed by one closing entry, here for 500 bad lines.
  ASSERT_EQ(script.errors.size(), kMaxScriptErrors + 1);
  EXPECT_EQ(script.errors.back().message, "too many errors; giving up");
  // Each line gives one error, so the closing entry stands on the line after the last one
  // reported.
  EXPECT_EQ(script.errors.back().line, static_cast<int>(kMaxScriptErrors) + 1);

  // Each 'g' is an error of its own, so the cap has to hold within a single line as well.
  script = ParseScript("PutBitmap x\"" + std::string(5000, 'g') + "\" 1 1 0 0 7 0 0");
  ASSERT_EQ(script.errors.size(), kMaxScriptErrors + 1);  // one line floods no more
  EXPECT_EQ(script.errors.back().message, "too many errors; giving up");
}

// A script may be of any length; one line may hold at most kMaxLineBytes.
TEST(ScriptErrors, LineSizeLimit) {
  // Exactly kMaxLineBytes long with its '#'; the line end is not counted. Two such lines in one
  // script pass, which shows that the limit is on a line and not on the script.
  std::string longest = "#" + std::string(kMaxLineBytes - 1, 'a');
  EXPECT_THAT(ParseScript(longest + "\n" + longest + "\nCloseDisplay\n").errors, IsEmpty());
  Script script = ParseScript("CloseDisplay\n" + longest + "a\nCloseDisplay\n");
  EXPECT_THAT(script.calls, IsEmpty());
  ASSERT_EQ(script.errors.size(), 1u) << Dump(script.errors);
  // Even a comment is held to the limit, and the length told is the whole line's: 4194304 + 1.
  EXPECT_EQ(FormatError("s", script.errors[0]), "s:2:1: line is too long (4194305 bytes; at most 4194304)");
}

TEST(ScriptErrors, HugeTokensAreQuotedShort) {
  Script script = ParseScript(std::string(100000, 'Q') + " 1");
  ASSERT_EQ(script.errors.size(), 1u);
  // Names are cut to 40 characters in messages, so that a huge token cannot make a huge message.
  EXPECT_EQ(script.errors[0].message, "unknown operation '" + std::string(40, 'Q') + "...'");
}

// Mangled copies of good lines: parsing must stay well-defined, and whatever
// parses cleanly must still have one argument per table argument.
TEST(ScriptRobustness, MangledLines) {
  const std::string seeds[] = {
      "DrawDots 3 (10,10) (1,0) (0,1)", "BoardText 10 \"a\\x41\\\"\" 0 0", "PutBitmap x\"81 18\" 1 2 0 0 7 0 0",
      "OpenDisplay 0x10 # c",           "DriverEntry -5",                 "BoardLabel \"q\" 1 2",
  };
  // The characters that the syntax gives a meaning to, with a zero byte and a byte above 0x7F. The
  // zero sits in the middle, so the size comes from sizeof less the terminator below; strlen would
  // stop too early.
  const char alphabet[] = "()\",#\\x0F9- \t\r\n\0\x80zL";
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string s = seeds[rng() % std::size(seeds)];
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      // The position may be one past the end: an insertion there appends, while an erasure or a
      // replacement is skipped by the checks below.
      size_t at = rng() % (s.size() + 1);
      char c = alphabet[rng() % (sizeof(alphabet) - 1)];
      switch (rng() % 3) {
        case 0: s.insert(s.begin() + at, c); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        default: if (at < s.size()) s[at] = c; break;
      }
    }
    Script script = ParseScript(s);
    for (const ScriptError& error : script.errors) {
      EXPECT_GE(error.line, 1);
      EXPECT_GE(error.column, 1);
    }
    for (const ScriptCall& call : script.calls) {
      // Outputs that the script leaves out still have to be filled in, or laying out the call
      // would go wrong.
      EXPECT_EQ(call.args.size(), static_cast<size_t>(call.op->ArgCount())) << s;
    }
  }
}

}  // namespace
}  // namespace vidi

namespace vidi {
namespace {

// What a parser made of one line: whether it gave a call, the call's compact
// form, the call as the parser shows it (line, text, operation, each
// argument's word and bytes), and the errors so far.
struct LineResult {
  bool call = false;
  // Copied out, because the parser is used again for the next line.
  Bytes record;
  std::string view;
  std::vector<std::string> errors;
  // Those of this line alone, while errors holds what the parser has gathered since it was made.
  std::vector<std::string> warnings;
  // Compares the fields one by one, so one ASSERT_EQ covers the whole result, and a field added
  // later is covered without a change here.
  friend bool operator==(const LineResult&, const LineResult&) = default;
};

LineResult ParseOneLine(ScriptParser& parser, std::string_view line) {
  LineResult r;
  r.call = parser.ParseLine(line);
  r.record.assign(parser.Record().begin(), parser.Record().end());
  // A parser that only checks says that there is a call but leaves the record empty. Call() is
  // then not asked for, and view stays empty.
  if (r.call && !r.record.empty()) {
    const ScriptCall& c = parser.Call();
    r.view = std::to_string(c.line) + " '" + std::string(c.text) + "' " + c.op->name;
    // Writes each argument as kind, word and bytes, with a dot after every byte, so that a counted
    // "hi" ends in 2.104.105. and any difference shows in the failure text.
    for (const ScriptArg& a : c.args) {
      r.view += " " + std::to_string(static_cast<int>(a.kind)) + ":" + std::to_string(a.word) + ":";
      for (uint8_t b : a.data) r.view += std::to_string(b) + ".";
    }
  }
  for (const ScriptError& e : parser.Errors()) r.errors.push_back(FormatError("s", e));
  for (const ScriptWarning& w : parser.LineWarnings()) r.warnings.push_back(FormatWarning("s", w));
  return r;
}

// Lines of a name, numbers and plain strings take the quick path; every line,
// taken or not, must give what the full parse gives: the same call, text,
// words and bytes, or the same errors; a parser that only checks must tell
// the same of each line, and the same errors, without making the call. The
// lines are plain ones and mangled copies.
TEST(ScriptQuickPath, GivesWhatTheFullParseGives) {
  // Besides plain lines, these hold what the quick path has to hand over or get right by itself:
  // escapes, pairs, raw bytes, too many arguments, a '#' inside quotes, a '\r' at the end, and
  // numbers of five to nine digits.
  const std::string seeds[] = {
      "Line 1 2 3 4",         "  FillBox\t-10 0x20 1023 7   # box", "OpenDisplay 4", "GetScreenExtent",
      "DriverEntry 0xA55A",   "SetZoom 65535",                      "MoveTo -32768 007\r", "CloseDisplay # end",
      "TrackCursor 1 -0 99",  "BoardLabel \"a\" 1 2",               "DrawDots 1 (1,2)",    "Line 1 2 3 4 5",
      "BoardText 20 \"Add # via\" 610 138", "StrokeLabel \"\" 1 2 3  # none", "BoardLabel \"a\\\"b\" 1 2",
      "DrawDots 1 \"xy\"",    "StrokeLabel \"\xe9t\xe9\" 4 5 1",
      "Line 12345 -32768 65535 00042 # five digits, text after each", "MoveTo 123456 7 # six digits",
      "Line 1234567 12345678 123456789 0 # seven to nine digits", "Line 9/ 0: 5\xFA 1",
      // Names that begin with another name, and one of more than 16 letters.
      "LineRel 5 -6",         "CircleRel 7 8 9 9 1",                "ShowIdentification",
      // Numbers beyond their argument's range, which the full parse warns of.
      "Circle 40000 0 5 5 1", "SetZoom -1",                         "SetColour 261",
  };
  // '/' and ':' are the neighbours of '0' and '9' in ASCII, there to catch a digit test that is
  // off by one.
  const char alphabet[] = "0123456789-+x ,#\t\r\"()aZ_\\\x01\x7F/:\xFA";
  std::mt19937 rng(4242);
  for (bool keepText : {true, false}) {
    std::optional<ScriptParser> quick, full, check;
    // Making the three anew drops the errors they have gathered and starts their line counts
    // together, which they need since the line number is part of what is compared.
    const auto start = [&] {
      quick.emplace(keepText);
      full.emplace(keepText);
      // This parser is the reference that the other two are measured against.
      full->SetQuickPath(false);
      check.emplace(keepText);
      check->SetCheckOnly(true);
    };
    start();
    for (int round = 0; round < 20000; ++round) {
      std::string line = seeds[rng() % std::size(seeds)];
      // From 0 to 3 edits, so that about a quarter of the lines are the seeds as they stand.
      const int edits = static_cast<int>(rng() % 4);
      for (int e = 0; e < edits; ++e) {
        const size_t at = rng() % (line.size() + 1);
        const char c = alphabet[rng() % (sizeof(alphabet) - 1)];
        switch (rng() % 3) {
          case 0: line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), c); break;
          case 1: if (at < line.size()) line.erase(at, 1); break;
          default: if (at < line.size()) line[at] = c; break;
        }
      }
      // All three parsers get every line, in step; skipping one would shift its line numbers and
      // make later results differ.
      const LineResult fullResult = ParseOneLine(*full, line);
      ASSERT_EQ(ParseOneLine(*quick, line), fullResult) << "'" << line << "'";
      const LineResult checked = ParseOneLine(*check, line);
      ASSERT_EQ(checked.call, fullResult.call) << "'" << line << "'";
      ASSERT_EQ(checked.errors, fullResult.errors) << "'" << line << "'";
      ASSERT_EQ(checked.warnings, fullResult.warnings) << "'" << line << "'";
      // Checking must leave no call behind, neither the record nor anything to show.
      ASSERT_TRUE(checked.record.empty() && checked.view.empty()) << "'" << line << "'";
      // A parser that has given up tells nothing more of later lines, so going on with it would
      // compare nothing. The full parser must give up at the same line.
      if (quick->GaveUp()) {  // errors pile up: start all three again
        ASSERT_TRUE(full->GaveUp());
        start();
      }
    }
  }
}

// A line's arguments are kept only as far as its call can use them: a line of
// two million numbers, or of a dot list far past a call's data, is refused
// with its count as ever, in memory of the line's order, not twenty times it.
TEST(ScriptParser, ALineOfMillionsOfArgumentsTakesLittleMemoryToRefuse) {
  // Four letters and two million times " 1" make 4000004 bytes, still under the limit of 4194304
  // for a line, so the refusal is about the count of arguments and not about the line's length.
  const std::string numbers = "Line" + [] {
    std::string s;
    for (int i = 0; i < 2'000'000; ++i) s += " 1";
    return s;
  }();
  // A pair of 6 characters stands for 4 bytes of data, so this line asks for over 2.6 million
  // bytes where a call may have 32768.
  std::string pairs = "DrawDots 5";
  while (pairs.size() < 4'000'000) pairs += " (1,2)";
  const struct {
    // A reference, so that the huge lines are not copied; both strings outlive the table.
    const std::string& line;
    std::string error;
  } cases[] = {
      {numbers, "Line takes 4 arguments (x1 y1 x2 y2), got 2000000"},
      {pairs, "data for DrawDots is too large"},
  };
  for (const auto& c : cases) {
    // Keeping the text is tried as well, since it adds copies of the line to what the parser
    // holds.
    for (bool keepText : {false, true}) {
      ScriptParser parser(keepText);
      EXPECT_FALSE(parser.ParseLine(c.line));
      ASSERT_EQ(parser.Errors().size(), 1u);
      // The start or middle of the message is enough, as the text after it may differ between the
      // two cases.
      EXPECT_THAT(parser.Errors()[0].message, ::testing::HasSubstr(c.error));
      // The line's text, as a transcript keeps it, is held twice at most: folded and in the record.
      EXPECT_LT(parser.HeldBytes(), 5 * c.line.size()) << c.error << (keepText ? ", with text" : "");
    }
  }
}

}  // namespace
}  // namespace vidi
