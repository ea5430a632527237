// The layer's printer driver KORVAPDF: a 300 dpi page device whose pages go to a PDF file.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <string>

#include <windows.h>

#include "dc.h"
#include "dos_file.h"
#include "printer_setup.h"

namespace win16::gdi {

namespace {

constexpr int kDpi = 300;
constexpr int kMargin = kDpi / 4;  // the unprintable edge, a quarter inch
constexpr const char* kDriver = "KORVAPDF";
constexpr int kBands = 4;

struct Paper {
    int width = 0;  // device pixels, portrait
    int height = 0;
    std::int16_t width_mm10 = 0;
    std::int16_t length_mm10 = 0;
};

Paper paper_of(int code) {
    if (code == DMPAPER_A4) {
        return {2480, 3508, 2100, 2970};
    }
    return {2550, 3300, 2159, 2794};  // letter, 8.5 x 11 inches
}

// The driver's settings: what WIN.INI holds for the device, changed by a devmode.
DEVMODE settings_of(LPCSTR device, const DEVMODE* init) {
    DEVMODE dm;
    dm.dmSize = sizeof(DEVMODE);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | kDmCopies;
    if (device != nullptr) {
        std::strncpy(dm.dmDeviceName, device, CCHDEVICENAME - 1);
        dm.dmPaperSize = std::int16_t(GetProfileInt(device, "PaperSize", DMPAPER_LETTER));
        dm.dmOrientation = std::int16_t(GetProfileInt(device, "Orientation", DMORIENT_PORTRAIT));
        dm.dmCopies =
            std::int16_t(std::clamp<int>(GetProfileInt(device, "Copies", 1), 1, kMaxCopies));
    }
    if (init != nullptr && init->dmSize >= sizeof(DEVMODE)) {
        if (init->dmFields & DM_PAPERSIZE) {
            dm.dmPaperSize = init->dmPaperSize;
        }
        if (init->dmFields & DM_ORIENTATION) {
            dm.dmOrientation = init->dmOrientation;
        }
        if (init->dmFields & kDmCopies) {
            dm.dmCopies = std::int16_t(std::clamp<int>(init->dmCopies, 1, kMaxCopies));
        }
    }
    if (dm.dmPaperSize != DMPAPER_A4) {
        dm.dmPaperSize = DMPAPER_LETTER;
    }
    if (dm.dmOrientation != DMORIENT_LANDSCAPE) {
        dm.dmOrientation = DMORIENT_PORTRAIT;
    }
    Paper p = paper_of(dm.dmPaperSize);
    dm.dmPaperWidth = p.width_mm10;
    dm.dmPaperLength = p.length_mm10;
    return dm;
}

bool is_our_driver(LPCSTR driver) {
    if (driver == nullptr) {
        return false;
    }
    std::string d = driver;
    if (d.size() > 4 && strcasecmp(d.c_str() + d.size() - 4, ".DRV") == 0) {
        d.resize(d.size() - 4);
    }
    return strcasecmp(d.c_str(), kDriver) == 0;
}

std::string output_name(LPCSTR device, LPCSTR port) {
    std::string p = port != nullptr ? port : "";
    if (p.size() > 4 && strcasecmp(p.c_str() + p.size() - 4, ".PDF") == 0) {
        return p;
    }
    char windows[260];
    UINT n = GetWindowsDirectory(windows, sizeof windows);
    std::string fallback =
        (n > 0 && n < sizeof windows ? std::string(windows) : "C:") + "\\KORVA.PDF";
    char out[260];
    GetProfileString(device != nullptr ? device : "Korva PDF", "Output", fallback.c_str(), out,
                     sizeof out);
    return out;
}

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// A print job: the PDF being made (in memory until ENDDOC writes it) and the banding state.
struct PrintJob {
    std::string output;  // DOS name of the PDF file
    int paper_w = 0;     // physical page in device pixels, oriented
    int paper_h = 0;
    bool started = false;
    int band = 0;  // the next NEXTBAND band; kBands means the page is done
    int pages = 0;
    int copies = 1;  // each page is printed this many times
    ABORTPROC abort = nullptr;
    std::vector<unsigned char> bytes;
    // The texts of the page being drawn: device cell, height and ascent, and the characters.
    struct Text {
        int x = 0;
        int y = 0;
        int height = 0;
        int ascent = 0;
        std::string text;
    };
    std::vector<Text> texts;
    cairo_surface_t* pdf = nullptr;

    ~PrintJob() { discard(); }
    void discard() {
        if (pdf != nullptr) {
            cairo_surface_destroy(pdf);
            pdf = nullptr;
        }
        bytes.clear();
        texts.clear();
        started = false;
        band = 0;
    }
};

std::unique_ptr<DC> make_printer_dc(LPCSTR driver, LPCSTR device, LPCSTR output,
                                    const void* init_data, bool info) {
    if (!is_our_driver(driver)) {
        return nullptr;
    }
    DEVMODE dm = settings_of(device, static_cast<const DEVMODE*>(init_data));
    Paper p = paper_of(dm.dmPaperSize);
    bool landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
    int pw = landscape ? p.height : p.width;
    int ph = landscape ? p.width : p.height;
    auto dc = std::make_unique<DC>();
    dc->type = info ? DC::Type::info : DC::Type::printer;
    dc->tech = DT_RASPRINTER;
    dc->s = default_state();
    dc->dpi_x = dc->dpi_y = kDpi;
    dc->res_x = pw - 2 * kMargin;
    dc->res_y = ph - 2 * kMargin;
    dc->size_mm_x = dc->res_x * 254 / (kDpi * 10);
    dc->size_mm_y = dc->res_y * 254 / (kDpi * 10);
    if (!info) {
        dc->surface = std::make_shared<Surface>(dc->res_x, dc->res_y, 24);
        std::fill(dc->surface->pixels.begin(), dc->surface->pixels.end(), 0xFFFFFFu);
    }
    dc->job = std::make_shared<PrintJob>();
    dc->job->output = output_name(device, output);
    dc->job->paper_w = pw;
    dc->job->paper_h = ph;
    dc->job->copies = dm.dmCopies;
    return dc;
}

namespace {

// The face the texts of a page are written in: the layer's own sans serif, read by FreeType
// once for the run (no font configuration is asked). Null when it cannot be read.
cairo_font_face_t* text_face() {
    static cairo_font_face_t* face = [] {
        FT_Library library = nullptr;
        FT_Face ft = nullptr;
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                        0, &ft) != 0) {
            return static_cast<cairo_font_face_t*>(nullptr);
        }
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }();
    return face;
}

// Puts the page into the PDF and starts a clean one.
bool emit_page(DC& dc) {
    PrintJob& job = *dc.job;
    Surface& s = *dc.surface;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return false;
    }
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < s.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        const std::uint32_t* in = s.row(y);
        for (int x = 0; x < s.width; ++x) {
            COLORREF c = in[x];
            out[x] = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
                     GetBValue(c);
        }
    }
    cairo_surface_mark_dirty(img);
    cairo_t* cr = cairo_create(job.pdf);
    cairo_scale(cr, 72.0 / kDpi, 72.0 / kDpi);
    // The texts lie under the page's picture, which covers them: they are found in the file
    // but the page looks as it was drawn.
    if (cairo_font_face_t* face = text_face()) {
        cairo_set_font_face(cr, face);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PrintJob::Text& t : job.texts) {
        cairo_set_font_size(cr, std::max(t.height, 1));
        cairo_move_to(cr, kMargin + t.x, kMargin + t.y + t.ascent);
        cairo_show_text(cr, t.text.c_str());
    }
    job.texts.clear();
    cairo_set_source_surface(cr, img, kMargin, kMargin);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    for (int copy = 1; copy < job.copies; ++copy) {
        cairo_copy_page(cr);
    }
    cairo_show_page(cr);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(img);
    std::fill(s.pixels.begin(), s.pixels.end(), 0xFFFFFFu);
    dc.visible.reset();
    dc.clip_changed();
    ++job.pages;
    return ok;
}

// The characters as UTF-8: the driver takes Windows text as Latin-1.
std::string utf8_of(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
            continue;
        }
        if (b < 0x80) {
            out += char(b);
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

void note_printed_text(DC& dc, int x, int y, int height, int ascent, std::string_view text) {
    if (!dc.job || !dc.job->started || !dc.surface) {
        return;
    }
    // One note per line however many bands draw it: where its first cell's middle is drawn.
    const int sx = x + dc.origin.x + 1;
    const int sy = y + dc.origin.y + height / 2;
    if (sx < 0 || sy < 0 || sx >= dc.surface->width || sy >= dc.surface->height ||
        !dc.effective_clip().contains(sx, sy)) {
        return;
    }
    std::string chars = utf8_of(text);
    if (!chars.empty()) {
        dc.job->texts.push_back(
            {x + dc.origin.x, y + dc.origin.y, height, ascent, std::move(chars)});
    }
}

namespace {

bool keep_going(HDC hdc, PrintJob& job) {
    return job.abort == nullptr || job.abort(hdc, 0);
}

int printer_escape(HDC hdc, DC& dc, int escape, int count, LPCSTR in, void* out) {
    PrintJob& job = *dc.job;
    switch (escape) {
        case QUERYESCSUPPORT: {
            if (in == nullptr) {
                return 0;
            }
            int asked = 0;
            std::memcpy(&asked, in, sizeof asked);
            for (int e : {NEWFRAME, ABORTDOC, NEXTBAND, DRAFTMODE, QUERYESCSUPPORT, SETABORTPROC,
                          STARTDOC, ENDDOC, GETPHYSPAGESIZE, GETPRINTINGOFFSET}) {
                if (e == asked) {
                    return 1;
                }
            }
            return 0;
        }
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET: {
            if (out == nullptr) {
                return SP_ERROR;
            }
            auto* p = static_cast<POINT*>(out);
            *p = escape == GETPHYSPAGESIZE
                     ? POINT{std::int16_t(job.paper_w), std::int16_t(job.paper_h)}
                     : POINT{std::int16_t(kMargin), std::int16_t(kMargin)};
            return 1;
        }
        case SETABORTPROC:
            job.abort = reinterpret_cast<ABORTPROC>(const_cast<char*>(in));
            return 1;
        case DRAFTMODE:
            return 1;  // one quality only
        default:
            break;
    }
    if (!dc.surface) {
        return SP_ERROR;  // an information context prints nothing
    }
    switch (escape) {
        case STARTDOC: {
            if (job.started) {
                return SP_ERROR;
            }
            (void)count;
            job.bytes.clear();
            job.pdf = cairo_pdf_surface_create_for_stream(
                collect, &job.bytes, job.paper_w * 72.0 / kDpi, job.paper_h * 72.0 / kDpi);
            if (cairo_surface_status(job.pdf) != CAIRO_STATUS_SUCCESS) {
                job.discard();
                return SP_ERROR;
            }
            job.started = true;
            job.pages = 0;
            return 1;
        }
        case NEWFRAME:
            if (!job.started) {
                return SP_ERROR;
            }
            if (!keep_going(hdc, job)) {
                job.discard();
                return SP_APPABORT;
            }
            job.band = 0;
            return emit_page(dc) ? 1 : SP_ERROR;
        case NEXTBAND: {
            if (!job.started || out == nullptr) {
                return SP_ERROR;
            }
            if (!keep_going(hdc, job)) {
                job.discard();
                return SP_APPABORT;
            }
            auto* r = static_cast<RECT*>(out);
            Surface& s = *dc.surface;
            if (job.band == kBands) {
                // The last band was drawn: the page is done.
                *r = {};
                job.band = 0;
                return emit_page(dc) ? 1 : SP_ERROR;
            }
            int top = s.height * job.band / kBands;
            int bottom = s.height * (job.band + 1) / kBands;
            *r = {0, std::int16_t(top), std::int16_t(s.width), std::int16_t(bottom)};
            // Drawing goes into the band only, as on a banding device.
            dc.visible = Region::rect(0, top, s.width, bottom);
            dc.clip_changed();
            ++job.band;
            return 1;
        }
        case ENDDOC: {
            if (!job.started) {
                return SP_ERROR;
            }
            if (job.pages == 0) {
                job.discard();  // a job without sheets makes no file
                return 1;
            }
            cairo_surface_finish(job.pdf);
            bool ok = cairo_surface_status(job.pdf) == CAIRO_STATUS_SUCCESS &&
                      write_dos_file(job.output, job.bytes);
            job.discard();
            return ok ? 1 : SP_OUTOFDISK;
        }
        case ABORTDOC:
            job.discard();
            std::fill(dc.surface->pixels.begin(), dc.surface->pixels.end(), 0xFFFFFFu);
            return 1;
        default:
            return 0;
    }
}

void write_settings(LPCSTR device, const DEVMODE& dm) {
    WriteProfileString(device, "PaperSize", std::to_string(dm.dmPaperSize).c_str());
    WriteProfileString(device, "Orientation", std::to_string(dm.dmOrientation).c_str());
    WriteProfileString(device, "Copies", std::to_string(dm.dmCopies).c_str());
}

// EXTDEVICEMODE: the settings start from WIN.INI's section of the device, DM_MODIFY merges
// `in`, DM_PROMPT lets the user change them (on Cancel nothing is copied or written), DM_COPY
// copies them to `out` and DM_UPDATE writes them to WIN.INI.
int ext_device_mode(HWND window, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                    LPDEVMODE in, LPSTR, WORD mode) {
    if (mode == 0) {
        return sizeof(DEVMODE);
    }
    DEVMODE dm = settings_of(device, (mode & DM_MODIFY) ? in : nullptr);
    if (mode & DM_PROMPT) {
        int answer = RunPrinterSetup(driver, window, device, port, dm);
        if (answer != IDOK) {
            return answer;
        }
        dm = settings_of(nullptr, &dm);  // the chosen paper's dimensions
        if (device != nullptr) {
            std::strncpy(dm.dmDeviceName, device, CCHDEVICENAME - 1);
        }
    }
    if ((mode & DM_COPY) && out != nullptr) {
        *out = dm;
    }
    if ((mode & DM_UPDATE) && device != nullptr) {
        write_settings(device, dm);
    }
    return IDOK;
}

// DEVICEMODE, the older entry: the set-up dialog, its choices written to WIN.INI. TRUE when
// the user chose OK.
BOOL device_mode(HWND window, HINSTANCE driver, LPSTR device, LPSTR port) {
    if (device == nullptr) {
        return FALSE;
    }
    DEVMODE dm = settings_of(device, nullptr);
    if (RunPrinterSetup(driver, window, device, port, dm) != IDOK) {
        return FALSE;
    }
    write_settings(device, dm);
    return TRUE;
}

// The driver module, built into the layer: LoadLibrary("KORVAPDF.DRV") finds it.
const bool registered = [] {
    static const ModuleExport exports[] = {
        {"EXTDEVICEMODE", 90, reinterpret_cast<FARPROC>(&ext_device_mode)},
        {"DEVICEMODE", 13, reinterpret_cast<FARPROC>(&device_mode)},
    };
    win16::RegisterModule("KORVAPDF.DRV", exports);
    return true;
}();

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

int Escape(HDC dc, int escape, int count, LPCSTR in_data, void* out_data) {
    DC* d = find_dc(dc);
    if (d == nullptr || !d->job) {
        return 0;
    }
    return printer_escape(dc, *d, escape, count, in_data, out_data);
}
