// Metafile DCs: drawing calls recorded as Windows 3.0 metafile records.
#include <algorithm>

#include "dc.h"
#include "meta_hook.h"

namespace win16::gdi {

void MetaRecorder::add(WORD function, const std::vector<WORD>& params) {
    DWORD size = DWORD(3 + params.size());  // in words: size (2), function (1), parameters
    records.push_back(LOWORD(size));
    records.push_back(HIWORD(size));
    records.push_back(function);
    records.insert(records.end(), params.begin(), params.end());
    max_record = std::max(max_record, size);
}

void MetaRecorder::add(WORD function, std::initializer_list<int> params) {
    std::vector<WORD> words;
    for (int p : params) {
        words.push_back(WORD(p));
    }
    add(function, words);
}

MetaRecorder* metafile_of(HDC dc) {
    DC* d = find_dc(dc);
    return d == nullptr ? nullptr : d->meta.get();
}

bool meta_record(MetaRecorder* m, WORD function, std::initializer_list<int> params) {
    m->add(function, params);
    return true;
}

bool meta_record_points(MetaRecorder* m, WORD function, const POINT* points, int count) {
    std::vector<WORD> words{WORD(count)};
    for (int i = 0; i < count; ++i) {
        words.push_back(WORD(points[i].x));
        words.push_back(WORD(points[i].y));
    }
    m->add(function, words);
    return true;
}

bool meta_record_polypolygon(MetaRecorder* m, const POINT* points, const int* counts,
                             int polygons) {
    std::vector<WORD> words{WORD(polygons)};
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        words.push_back(WORD(counts[i]));
        total += counts[i];
    }
    for (int i = 0; i < total; ++i) {
        words.push_back(WORD(points[i].x));
        words.push_back(WORD(points[i].y));
    }
    m->add(META_POLYPOLYGON, words);
    return true;
}

}  // namespace win16::gdi
