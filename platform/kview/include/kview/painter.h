// kview shapes and the painter that draws them into a view's window.
//
//     RectShape frame;  frame.Set(x, y, w, h);  frame.SetPen(PS_SOLID, 1, RGB(0, 255, 0));
//     frame.GetFill().SetColor(-1);             // no fill
//     Painter::DrawIn(&grid, &frame);           // one shape, own device context
//
//     Painter p;  p.Begin(&grid);  p.Draw(&a);  p.Draw(&b);  p.End();   // several shapes
#pragma once

#include <kview/view.h>

// How a shape is filled: a colour, or -1 for no fill.
class ShapeFill {
  public:
    void SetColor(long color) { color_ = color; }
    long GetColor() const { return color_; }

  private:
    long color_ = -1;
};

class Shape {
  public:
    virtual ~Shape() = default;
    virtual void Draw(HDC dc) const = 0;
};

// A rectangle (x, y, width, height) outlined with a pen and filled with a ShapeFill.
class RectShape : public Shape {
  public:
    void Set(short x, short y, short width, short height);
    void SetPen(int style, int width, COLORREF color);
    ShapeFill& GetFill() { return fill_; }
    void Draw(HDC dc) const override;

  private:
    KRVS_PointSize area_;
    int penStyle_ = PS_SOLID;
    int penWidth_ = 1;
    COLORREF penColor_ = RGB(0, 0, 0);
    ShapeFill fill_;
};

// A region (left, top, right exclusive, bottom exclusive) that is either cleared to white
// (mode 0) or inverted (mode 1); inverting twice restores the pixels.
class RegionShape : public Shape {
  public:
    void SetCorners(short left, short top, short right, short bottom, short mode);
    void SetRegion(const KRVS_Region* region, short mode);
    void Draw(HDC dc) const override;

  private:
    KRVS_Region region_;
    short mode_ = 0;
};

class Painter {
  public:
    Painter() = default;
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Takes the view's device context until End; 0 when the view has no window.
    Boolean Begin(View* view);
    Boolean Draw(const Shape* shape);
    void End();
    // Draws one shape into the view's window.
    static Boolean DrawIn(View* view, const Shape* shape);

  private:
    HWND hwnd_;
    HDC dc_;
};
