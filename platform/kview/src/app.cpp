// The application object and the message loop.
#include <kview/view.h>

namespace {
const char kMainKorvaName[] = "MainKorva";
}

// Measures the system font for charWidth and charHeight. The two change together or not at all:
// when there is no device context or a measure is not positive, both keep their earlier values.
MainKorva::MainKorva(HINSTANCE instance) noexcept : instance_(instance) {
    HDC dc = GetDC(HWND());
    if (!dc)
        return;  // the defaults of MainKorvaPart stay
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics;
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0 && metrics.tmHeight > 0) {
        charWidth = static_cast<WORD>(metrics.tmAveCharWidth);
        charHeight = static_cast<WORD>(metrics.tmHeight);
    }
    // The device context gets its former font back before it is released.
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
}

const char* MainKorva::GetType() {
    return kMainKorvaName;
}
const char* MainKorva::GetDynamicType() const {
    return GetType();
}
Boolean MainKorva::IsA(const char* type) const {
    return type == GetType() || MainKorvaPart::IsA(type);
}

int RunMessageLoop(HINSTANCE, KRV_PRETRANSLATE pretranslate) {
    MSG message;
    while (GetMessage(&message, HWND(), 0, 0)) {
        // A message that the procedure takes is neither translated nor dispatched, so a key it
        // takes yields no WM_CHAR.
        if (pretranslate && pretranslate(&message))
            continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}
