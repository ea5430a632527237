// Printing a report, and the width of the printer's page in characters.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kcalc/datetime.h>

#include "app/messages.h"
#include "app/shell.h"
#include "app/text.h"
#include "data/attributes.h"
#include "data/fieldformat.h"
#include "data/report.h"
#include "data/tables.h"
#include "draw/printer.h"

namespace {

// Measures how many characters fit on a line of the default printer, and prints a table's records
// in columns laid out on that grid. ReportPageWidth supplies the limit for the column widths;
// PrintReport gets it back as pageWidth, and ReportPage turns line and column numbers into device
// units. For each record ValueText fetches the text and ReportCell fits it to the column. The
// running sums live in the caller's columns, so each copy starts by clearing them. Once the fonts
// are selected, a way out must put the old font back and delete both.
constexpr int TOP_MARGIN = 75;  // device units above line 0
// The fixed length lets the page number start at the same place on each page.
constexpr std::size_t FOOT_WIDTH = 70;

// The font a report is printed in: the device's default font, or, when that is smaller than
// 8 points on the device (a screen-sized font on a printer of high resolution), a fixed-pitch
// font of 10 points at the device's resolution, so that the report reads as a printed page.
HFONT MakeReportFont(HDC dc, bool underline) {
    LOGFONT logical{};
    GetObject(GetStockObject(DEVICE_DEFAULT_FONT), sizeof logical, &logical);
    const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    // Compares points without dividing: at 300 dots per inch a height of 16 gives 1152 against
    // 2400, so the font is replaced. The height may be negative, hence the absolute value.
    if (std::abs(logical.lfHeight) * 72 < 8 * dpi) {
        logical = LOGFONT{};
        // The 36 rounds to the nearest dot: at 300 dots per inch 3036 / 72 gives 42. A negative
        // height asks for the height of the characters without the internal leading.
        logical.lfHeight = std::int16_t(-(10 * dpi + 36) / 72);
        logical.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::strcpy(logical.lfFaceName, "Courier New");
    }
    logical.lfUnderline = underline ? 1 : 0;
    // The caller owns the font and deletes it after selecting another.
    return CreateFontIndirect(&logical);
}

// Width in inches for a paper size code from the driver's DEVMODE. An unlisted code gives 0, and
// so a line of 0 characters unless the paper's width is given.
double PaperInches(int paperSize) {
    switch (paperSize) {
        case 1:
        case 2:
        case 5:
        case 14:
        case 18:
            return 8;
        case 3:
        case 8:
        case 17:
            return 11;
        case 4:
        case 24:
            return 17;
        case 6:
            return 5.5;
        case 7:
            return 7.5;
        case 9:
        case 10:
            return 7.75;
        case 11:
            return 5.3;
        case 12:
            return 9.3;
        case 13:
            return 7;
        case 15:
            return 7.9;
        case 16:
            return 10;
        case 19:
            return 3.875;
        case 20:
            return 4.125;
        case 21:
            return 4.5;
        case 22:
            return 4.25;
        case 23:
            return 5;
        case 25:
            return 22;
        case 26:
            return 34;
        default:
            return 0;
    }
}

// The lines of a print run on one page after another.
class ReportPage {
  public:
    // Six lines to each whole inch, two fewer with a foot line. 3150 dots at 300 per inch make 10
    // inches and 60 lines, or 58 with a foot, each then 54 dots high. The character width comes
    // from the page width, not from the font: 2400 dots over 80 characters give 30.
    ReportPage(HDC dc, int pageWidth, bool footer)
        : dc_(dc),
          linesPerPage_(GetDeviceCaps(dc, VERTRES) / std::max(1, GetDeviceCaps(dc, LOGPIXELSY)) *
                            6 -
                        (footer ? 2 : 0)),
          charWidth_(GetDeviceCaps(dc, HORZRES) / std::max(1, pageWidth)),
          lineHeight_(GetDeviceCaps(dc, VERTRES) / std::max(1, linesPerPage_)) {}

    int linesPerPage() const { return linesPerPage_; }
    void Draw(int line, int column, std::string_view text) const {
        TextOut(dc_, column * charWidth_, line * lineHeight_ + TOP_MARGIN, text.data(),
                int(text.size()));
    }

  private:
    HDC dc_;
    // Must stay declared before lineHeight_, whose initializer reads it; members are initialized
    // in the order of declaration.
    int linesPerPage_;
    int charWidth_;
    int lineHeight_;
};

// These two print the unit's name after the number, which ReportCell must make room for.
bool IsMeasure(const ReportColumn& column) {
    return KceNamesEqual(column.attribute.c_str(), PSEUDO_OBJECT_HEIGHT) ||
           KceNamesEqual(column.attribute.c_str(), PSEUDO_OBJECT_WIDTH);
}

// The text of a record's value for a column.
std::string ValueText(const KceObject& record, const ReportColumn& column) {
    std::string text;
    if (!column.attribute.empty() && column.attribute.front() == '[') {
        // Only receives the type that the call reports; the column's own type decides the
        // printing.
        char type = 'C';
        GetRecordPseudoColumn(&record, column.attribute, type, text);
        return text;
    }
    const FieldPlace place = FindAttribute(record.table, column.attribute);
    // Without a field or a record buffer the text stays empty, which counts as 0 in a number
    // column.
    if (place.width > 0 && record.fieldBuffer) {
        GetFieldText(&record, place.offset, place.width, text);
    }
    return text;
}

}  // namespace

// Measures with the font selected in the DC, so the caller must select the report's font first.
int PaperWidthInCharacters(HDC dc, int paperSize, int paperWidth, int dpi, int horizontalRes) {
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    if (metrics.tmAveCharWidth <= 0) {
        return 0;
    }
    // A paper width is in tenths of a millimetre: made into dots before it is divided. The
    // line never holds more than the printable width does.
    const double inches = paperWidth > 0 ? paperWidth / 254.0 : PaperInches(paperSize);
    // Rounds down to whole characters: 8 inches at 300 dots with an average width of 25 give 96,
    // and a printable width of 2300 dots lowers that to 92.
    const int characters = int(dpi * inches / metrics.tmAveCharWidth);
    return horizontalRes > 0 ? std::min(characters, horizontalRes / metrics.tmAveCharWidth)
                             : characters;
}

int ReportPageWidth() {
    PrinterEntry printer;
    if (!ReadDefaultEntry(printer)) {
        return 0;
    }
    const HINSTANCE driver = LoadLibrary((printer.driver + ".drv").c_str());
    // Values up to 31 are error codes of LoadLibrary in 16-bit Windows, so there is no library to
    // free.
    if (driver.value <= 31) {
        return 0;
    }
    int width = 0;
    if (auto extended = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(driver, "EXTDEVICEMODE"))) {
        // Copies, because the driver's function takes writable strings.
        std::string device = printer.device, port = printer.port;
        // With mode 0 the driver returns the size of its DEVMODE, which may include private data
        // behind the public part.
        const int size = extended(Wnd ? Wnd->canvasWindow : HWND{}, driver, nullptr, device.data(),
                                  port.data(), nullptr, nullptr, 0);
        // Never smaller than DEVMODE itself, even when the driver answers with an error below
        // zero.
        std::vector<BYTE> block(std::size_t(std::max<int>(size, sizeof(DEVMODE))));
        // Built inside the block, which owns the memory, so it is not deleted separately.
        auto* mode = new (block.data()) DEVMODE;
        extended(Wnd ? Wnd->canvasWindow : HWND{}, driver, mode, device.data(), port.data(),
                 nullptr, nullptr, DM_COPY);
        PrinterDC dc;
        if (dc.get()) {
            HFONT font = MakeReportFont(dc.get(), true);
            HGDIOBJ old = SelectObject(dc.get(), font);
            width = PaperWidthInCharacters(dc.get(), mode->dmPaperSize, mode->dmPaperWidth,
                                           GetDeviceCaps(dc.get(), LOGPIXELSX),
                                           GetDeviceCaps(dc.get(), HORZRES));
            // The font has to be out of the DC before it can be deleted.
            SelectObject(dc.get(), old);
            DeleteObject(font);
        }
    } else if (GetProcAddress(driver, "DEVICEMODE")) {
        PrinterDC dc;
        if (dc.get()) {
            // Without the extended call the paper is unknown, so ten characters are taken for each
            // whole printable inch: 2400 dots at 300 give 80. A narrower result is raised to 80
            // and a wider one cut to 132.
            width = GetDeviceCaps(dc.get(), HORZRES) /
                    std::max(1, GetDeviceCaps(dc.get(), LOGPIXELSX)) * 10;
            width = std::clamp(width, 80, 132);
        }
    }
    // Comes after the last use of `extended`, which points into the driver.
    FreeLibrary(driver);
    return width;
}

std::string ReportHeaderLine(BYTE flags) {
    std::string line;
    std::string text;
    if (flags & REPORT_DATE) {
        FormatLongDate(text);
        line += text;
    } else {
        line += std::string(8, ' ');
    }
    line += std::string(10, ' ');
    if (flags & REPORT_TIME) {
        FormatCurrentTime(text);
        line += text;
    } else {
        line += std::string(8, ' ');
    }
    // Pads or cuts. With neither date nor time the 26 blanks become 70; a date longer than 8
    // characters moves the time to the right.
    line.resize(FOOT_WIDTH, ' ');
    return line;
}

std::string ReportCell(const ReportColumn& column, std::string_view text, double number) {
    const std::size_t width = std::size_t(std::max(0, column.width));
    // Text is cut but not padded, since each cell is drawn at its own position.
    if (column.type != 'N') {
        return std::string(text.substr(0, width));
    }
    const int precision = std::clamp(column.precision, 0, 9);
    std::string cell;
    if (IsMeasure(column)) {
        const std::string unit = Dimensions.unitName;
        // The unit and a blank come out of the width: a column of 10 with a unit of two letters
        // leaves 7 for the number.
        const int field = column.width - int(unit.size()) - 1;
        if (field < 1 || !FormatNumber(number, field, precision, cell)) {
            return std::string(width, '*');
        }
        cell += " " + unit;
    } else if (!FormatNumber(number, column.width, precision, cell)) {
        // Too wide, whatever its sign: never a cut number that reads as another.
        return std::string(width, '*');
    }
    // Catches a cell that still came out longer than its column.
    return cell.size() > width ? std::string(width, '*') : cell;
}

// Needs the widths that the dialog keeps: `usedWidth` centres the heading, while `pageWidth` cuts
// it and sets the character grid.
int PrintReport(HWND owner, const KceTable& table, std::vector<ReportColumn>& columns,
                int usedWidth, int pageWidth, const ReportOptions& options) {
    if (columns.empty()) {
        return 0;
    }
    PrinterDC printer;
    HDC dc = printer.get();
    if (!dc) {
        ShowMessage(owner, MSG_PRINT_FAILED);
        return 1;
    }
    HFONT plainFont = MakeReportFont(dc, false);
    HFONT underlined = MakeReportFont(dc, true);
    HGDIOBJ oldFont = SelectObject(dc, plainFont);
    const char* job = "Report";
    // 6 is the length of the job name and must change with it.
    if (Escape(dc, STARTDOC, 6, job, nullptr) <= 0) {
        SelectObject(dc, oldFont);
        DeleteObject(underlined);
        DeleteObject(plainFont);
        ShowMessage(owner, MSG_PRINT_FAILED);
        return 1;
    }
    const ReportPage page(dc, pageWidth, options.footer != 0);
    // The line of the foot, and the bound for the page break below: 56 on a page of 58 lines.
    const int last = page.linesPerPage() - 2;
    const std::string foot = ReportHeaderLine(options.footer);
    bool anyTotal = false, anyAverage = false;
    for (const ReportColumn& column : columns) {
        anyTotal = anyTotal || (column.flags & REPORT_TOTAL);
        anyAverage = anyAverage || (column.flags & REPORT_AVERAGE);
    }
    std::vector<int> positions;
    // Each column starts one separator after the one before: widths 10, 5 and 8 start at 0, 11 and
    // 17.
    for (int at = 0; const ReportColumn& column : columns) {
        positions.push_back(at);
        at += column.width + 1;
    }
    bool failed = false;
    // The foot is drawn before NEWFRAME, which ends the page. After a failure no further page is
    // sent.
    auto endPage = [&](int pageNumber) {
        if (options.footer) {
            std::string text = foot;
            if (options.footer & REPORT_PAGE_NUMBER) {
                char number[16];
                std::snprintf(number, sizeof number, "Page %3d", pageNumber);
                text += number;
            }
            page.Draw(last, 0, text);
        }
        failed = failed || Escape(dc, NEWFRAME, 0, nullptr, nullptr) <= 0;
    };
    const int copies = std::max(1, options.copies);
    for (int copy = 0; copy < copies && !failed; ++copy) {
        // Without this a second copy would print doubled totals and averages.
        for (ReportColumn& column : columns) {
            column.sum = 0;
        }
        int line = 0;
        int pageNumber = 1;
        for (const KceObject* record = table.firstRecord; record && !failed;
             record = record->next) {
            if (line == 0) {
                const std::string heading = options.heading.substr(0, std::size_t(pageWidth));
                if (!heading.empty()) {
                    // Centred over the columns, not the paper: 10 characters over a used width of
                    // 40 start at 15. A longer heading starts at 0.
                    page.Draw(0, std::max(0, (usedWidth - int(heading.size())) / 2), heading);
                    line += 2;
                }
                SelectObject(dc, underlined);
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const ReportColumn& column = columns[c];
                    std::string text = column.heading.substr(0, std::size_t(column.width));
                    const std::size_t pad = std::size_t(column.width) - text.size();
                    // Number headings are moved right to stand over their right-aligned values;
                    // the cut above keeps the padding from going below 0.
                    text = column.type == 'N' ? std::string(pad, ' ') + text : text;
                    page.Draw(line, positions[c], text);
                }
                SelectObject(dc, plainFont);
                ++line;
            }
            const bool lastRecord = !record->next;
            // Underlining the last record draws the rule above the averages and totals.
            SelectObject(dc, lastRecord && (anyTotal || anyAverage) ? underlined : plainFont);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                ReportColumn& column = columns[c];
                const std::string text = ValueText(*record, column);
                const double number = std::atof(text.c_str());
                if (column.type == 'N') {
                    column.sum += number;
                }
                page.Draw(line, positions[c], ReportCell(column, text, number));
            }
            SelectObject(dc, plainFont);
            ++line;
            if (line + (options.doubleSpaced ? 1 : 0) + 1 >= last) {
                endPage(pageNumber++);
                line = 0;
            } else if (options.doubleSpaced) {
                ++line;
            }
        }
        if (line > last) {
            endPage(pageNumber++);
            line = 0;
        }
        if (options.doubleSpaced && line > 0) {
            --line;  // the average and the total follow the last record without a blank line
        }
        // The average divides by the table's own record count, not by a count kept in the loop.
        const double count = double(table.recordCount);
        if (anyAverage) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const ReportColumn& column = columns[c];
                std::string text(std::size_t(column.width), ' ');
                // A table without records has no average: the column stays blank.
                if ((column.flags & REPORT_AVERAGE) && column.type == 'N' && count > 0) {
                    text = ReportCell(column, "", column.sum / count);
                }
                // Marks the row as averages; behind a full-width cell the mark falls where the
                // separator would be.
                if (c == 0) {
                    text += '*';
                }
                page.Draw(line, positions[c], text);
            }
            ++line;
        }
        if (anyTotal) {
            std::string text;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const ReportColumn& column = columns[c];
                if (c > 0) {
                    text += ' ';
                }
                // Columns without a total add blanks of their full width, so the later ones keep
                // their place in the single string.
                text += (column.flags & REPORT_TOTAL) && column.type == 'N'
                            ? ReportCell(column, "", column.sum)
                            : std::string(std::size_t(column.width), ' ');
            }
            page.Draw(line, 0, text);
            ++line;
        }
        // Skips an empty extra page when the last record just ended one, but still gives a table
        // without records its single page.
        if (line > 0 || pageNumber == 1) {
            endPage(pageNumber);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(underlined);
    DeleteObject(plainFont);
    if (failed) {
        // A failed job is aborted instead of being closed with ENDDOC.
        Escape(dc, ABORTDOC, 0, nullptr, nullptr);
        ShowMessage(owner, MSG_PRINT_FAILED);
        return 1;
    }
    Escape(dc, ENDDOC, 0, nullptr, nullptr);
    return 0;
}
