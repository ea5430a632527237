// Reports: the Report Builder's columns within the page width, the printed cells, and a report
// printed to PDF by the layer's printer and read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/report.h"
#include "data/tests/program_fixture.h"

namespace data_test {
namespace {

class ReportTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        MapDriveD();
        WriteProfileString("Korva PDF", "Output", "D:\\REPORT.PDF");
        table = MakeTable("Pumps");
        ASSERT_TRUE(AddAttribute(HWND{}, table, "Kind", 'C', ' ', "", 8, 0));
        ASSERT_TRUE(AddAttribute(HWND{}, table, "Flow", 'N', ' ', "", 8, 2));
    }
    // The text of the printed PDF, laid out as on the page; empty when there is none.
    std::string PrintedText() {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            for (char& c : name) {
                c = char(std::tolower(static_cast<unsigned char>(c)));
            }
            if (name != "report.pdf") {
                continue;
            }
            const std::string out = PathOf("report.txt");
            const std::string command =
                "pdftotext -layout '" + entry.path().string() + "' '" + out + "'";
            if (std::system(command.c_str()) != 0) {
                return {};
            }
            std::ifstream in(out);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        return {};
    }
    static ReportColumn Column(const char* attribute, char type, int width, int precision,
                               BYTE flags = 0) {
        ReportColumn column;
        column.attribute = attribute;
        column.heading = attribute;
        column.type = type;
        column.width = width;
        column.precision = precision;
        column.flags = flags;
        return column;
    }
    KceTable* table = nullptr;
};

TEST_F(ReportTest, CellsFitTheirColumnOrShowAsterisks) {
    struct Case {
        ReportColumn column;
        const char* text;
        double number;
        const char* cell;
    };
    const Case cases[] = {
        {Column("Flow", 'N', 5, 2), "123456.78", 123456.78, "*****"},
        {Column("Flow", 'N', 5, 0), "-123456", -123456, "*****"},
        {Column("Flow", 'N', 5, 2), "-9.5", -9.5, "-9.50"},
        {Column("Flow", 'N', 8, 1), "12.25", 12.25, "    12.3"},
        {Column("Kind", 'C', 4, 0), "valve", 0, "valv"},
        {Column("[OBJECT_HEIGHT]", 'N', 10, 2), "1.2500 ", 1.25, "   1.25 in"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportCell(c.column, c.text, c.number), c.cell) << c.text;
    }
    EXPECT_EQ(ReportHeaderLine(0), std::string(70, ' '));
}

// The characters across a paper by its size code or its width, never more than the printable
// width holds, in a font 30 dots wide at 300 dots an inch.
TEST_F(ReportTest, PaperWidthsInCharacters) {
    HDC dc = CreateDC("KORVAPDF", "Korva PDF", "LPT1:", nullptr);
    ASSERT_TRUE(dc);
    LOGFONT font{};
    font.lfHeight = -50;
    font.lfWidth = 30;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(font.lfFaceName, "Courier New");
    HFONT made = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(dc, made);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    const int w = metrics.tmAveCharWidth;
    ASSERT_GT(w, 0);
    struct Case {
        int size, width, res, expected;
    };
    for (const Case& c :
         {Case{1, 0, 0, 300 * 8 / w}, Case{3, 0, 0, 300 * 11 / w},
          Case{6, 0, 0, int(300 * 5.5 / w)}, Case{99, 0, 0, 0},
          Case{9, 2100, 0, int(300 * (2100 / 254.0) / w)}, Case{3, 0, 2400, 2400 / w}}) {
        EXPECT_EQ(PaperWidthInCharacters(dc, c.size, c.width, 300, c.res), c.expected)
            << c.size << " " << c.width << " " << c.res;
    }
    SelectObject(dc, old);
    DeleteObject(made);
    DeleteDC(dc);
}

// The page width comes from the printer: letter paper, 8 inches at the printer's resolution, in
// its default font; the columns and their separators share it.
TEST_F(ReportTest, ColumnsShareThePageWidth) {
    AddRecord(table, "North", "valve     2.50");
    const int page = ReportPageWidth();
    // Letter paper's 8 inches in a 10-point fixed-pitch font: some 96 characters.
    ASSERT_GE(page, 80);
    ASSERT_LE(page, 110);
    HWND dialog = OpenDialog("REPORT", KRV_REPORT_DLGPROC);
    EXPECT_EQ(Text(dialog, IDC_REPORT_TABLE_NAME), "Table Name: Pumps");
    EXPECT_EQ(Entries(dialog, IDC_ATTRIBUTE_LIST),
              (std::vector<std::string>{"Kind", "Flow", "[OBJECT_NAME]", "[OBJECT_HEIGHT]",
                                        "[OBJECT_WIDTH]"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    auto used = [&] { return std::stoi(Text(dialog, IDC_REPORT_USED_WIDTH)); };

    messages.Answer();
    SendMessage(dialog, WM_COMMAND, IDC_REPORT_ADD, 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{6}) << "no attribute chosen";
    Choose(dialog, IDC_ATTRIBUTE_LIST, 1);  // Flow: 8 wide, 2 decimals
    EXPECT_EQ(Text(dialog, IDC_REPORT_COLUMN_WIDTH), "8");
    EXPECT_EQ(Text(dialog, IDC_REPORT_PREC), "2");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_REPORT_TOTAL)));
    Click(dialog, IDC_REPORT_ADD);
    EXPECT_EQ(used(), 8);
    Choose(dialog, IDC_ATTRIBUTE_LIST, 0);  // Kind
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_REPORT_TOTAL))) << "numbers only";
    Click(dialog, IDC_REPORT_ADD);
    EXPECT_EQ(used(), 8 + 1 + 8);
    EXPECT_EQ(Entries(dialog, IDC_REPORT_COLUMNS)[1], "Kind                 |Kind");

    // Widening by more than is free gives the old width plus what is free, without decimals.
    Choose(dialog, IDC_REPORT_COLUMNS, 0);
    SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, UINT(page + 50), FALSE);
    Click(dialog, IDC_REPORT_MODIFY);
    EXPECT_EQ(used(), page);
    Choose(dialog, IDC_REPORT_COLUMNS, 0);
    EXPECT_EQ(Text(dialog, IDC_REPORT_COLUMN_WIDTH), std::to_string(page - 9));
    EXPECT_EQ(Text(dialog, IDC_REPORT_PREC), "0");

    // The second of two columns gives back its width and separator; the only one its width.
    Choose(dialog, IDC_REPORT_COLUMNS, 1);
    Click(dialog, IDC_REPORT_DELETE);
    EXPECT_EQ(used(), page - 9);
    Choose(dialog, IDC_REPORT_COLUMNS, 0);
    Click(dialog, IDC_REPORT_DELETE);
    EXPECT_EQ(used(), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    DestroyWindow(dialog);
}

// Data > Reports printed to the layer's PDF printer: the heading, the underlined column
// headings, a line per record in the table's order, the average and the total, and the foot
// with the page number.
TEST_F(ReportTest, AReportPrintedToPdfReadsBack) {
    AddRecord(table, "North", "valve     2.50");
    AddRecord(table, "South", "pump     10.25");
    AddRecord(table, "East", "gate      3.00");
    win16::testing::OnNextDialog([](HWND dialog) {
        // The dialog's own start (the posted command that fills it) runs first.
        MSG start;
        while (PeekMessage(&start, dialog, 0, 0, PM_REMOVE)) {
            DispatchMessage(&start);
        }
        SetDlgItemText(dialog, IDC_REPORT_HEADING, "Pump Stations");
        CheckDlgButton(dialog, IDC_REPORT_PAGE_NUMBER, 1);
        SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_SETCURSEL, 2, 0);  // [OBJECT_NAME]
        char name = 'C';
        ChooseReportAttribute(dialog, 60, name);
        SendMessage(dialog, WM_COMMAND, IDC_REPORT_ADD, 0);
        SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_SETCURSEL, 1, 0);  // Flow
        char type = 'N';
        ChooseReportAttribute(dialog, 60, type);
        SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, 6, FALSE);
        SetDlgItemInt(dialog, IDC_REPORT_PREC, 1, FALSE);
        CheckDlgButton(dialog, IDC_REPORT_TOTAL, 1);
        CheckDlgButton(dialog, IDC_REPORT_AVERAGE, 1);
        AddReportColumn(dialog, 60, 'N');
        win16::testing::ClickControl(dialog, IDOK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REPORTS, 0);
    win16::testing::RunUntilIdle();
    const std::string text = PrintedText();
    ASSERT_FALSE(text.empty()) << "no PDF was printed";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // pdftotext spaces the words by its own measure: one blank between words here.
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;) {
            joined += (joined.empty() ? "" : " ") + word;
        }
        if (!joined.empty()) {
            lines.push_back(joined);
        }
    }
    auto has = [&](const std::string& wanted) {
        for (const std::string& line : lines) {
            if (line.find(wanted) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    ASSERT_GE(lines.size(), 7u) << text;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"Pump Stations", "[OBJECT_NAME] Flow", "North 2.5",
                                        "South 10.3", "East 3.0"}))
        << text;
    EXPECT_TRUE(has("5.3")) << "the average, rounded half away from zero:\n" << text;
    EXPECT_TRUE(has("15.8")) << "the total:\n" << text;
    EXPECT_TRUE(has("Page 1")) << text;
}

TEST_F(ReportTest, AMissingPrinterIsReportedAndAnEmptyTableHasNoAverage) {
    std::vector<ReportColumn> columns{Column("Flow", 'N', 12, 2, REPORT_AVERAGE | REPORT_TOTAL)};
    ReportOptions options;
    EXPECT_EQ(PrintReport(Wnd->frameWindow, *table, columns, 12, 80, options), 0);
    const std::string text = PrintedText();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_NE(text.find("0.00"), std::string::npos) << "the total of nothing is 0:\n" << text;
    EXPECT_EQ(text.find("-nan"), std::string::npos) << text;

    WriteProfileString("windows", "device", "");
    messages.Answer();
    EXPECT_EQ(PrintReport(Wnd->frameWindow, *table, columns, 12, 80, options), 1);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{26});
    EXPECT_EQ(ReportPageWidth(), 0);
}

}  // namespace
}  // namespace data_test
