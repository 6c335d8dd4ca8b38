/* SKETCH.EXE: the dual-screen drawing station in small, and the example host
 * program of the VIDI host kit. The drawing is on the VIDI board's screen;
 * the menu, the tool and the coordinates are on the PC's text screen.
 *
 *   SKETCH [LOG]    LOG: a file to log every driver call in, as a vidi script
 *
 * It loads VIDI.EXE, opens the display and draws a dot grid; the driver's own
 * cursor follows the DOS mouse (TrackCursor), whose range is the board's
 * screen. A left click places the first point of a line or a box, which then
 * follows the mouse, drawn in the inverting write mode so that drawing it
 * again takes it away, and a second click fixes it; the right button lets go
 * of it. Keys: L line, B box, C the next colour, + and - zoom, E erase all,
 * Esc quit.
 */
#include "vidi.h"

#define SCREEN 1024
#define GRID_STEP 32
#define GRID_COLOUR 7
#define MAX_SHAPES 200
#define TEXT_SEGMENT 0xB800
#define COLUMNS 80

enum tool { LINE, BOX };

struct shape {
  uint8_t tool, colour;
  int16_t x1, y1, x2, y2;
};

static const char* const colour_names[16] = {
    "black", "blue", "green", "cyan", "red", "magenta", "dark yellow", "light grey",
    "light grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};

static struct shape shapes[MAX_SHAPES];
static uint16_t shape_count;
static uint8_t tool = LINE, colour = 14;
static int16_t zoom = 1;
static uint16_t mouse_x, mouse_y;        /* the board pixel the mouse is on */
static uint8_t anchored;                 /* a first point is placed: the shape follows the mouse */
static int16_t anchor_x, anchor_y;       /* logical */
static uint8_t rubber_shown;             /* the following shape is on the screen, inverted: */
static struct shape rubber;              /* that shape, as it was drawn */

/* ---------------------------------------------------------------- BIOS and the mouse */

static uint16_t mouse(uint16_t ax, uint16_t* bx, uint16_t* cx, uint16_t* dx) {
  __asm__ volatile("int $0x33" : "+a"(ax), "+b"(*bx), "+c"(*cx), "+d"(*dx) : : "esi", "edi", "cc", "memory");
  return ax;
}

static int key_waiting(void) {
  uint16_t ax = 0x0100;
  uint8_t none;
  __asm__ volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=m"(none) : : "cc");
  return !none;
}

static uint16_t read_key(void) {
  uint16_t ax = 0;
  __asm__ volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

static void video(uint16_t ax, uint16_t cx) {
  __asm__ volatile("int $0x10" : "+a"(ax), "+c"(cx) : : "ebx", "edx", "esi", "edi", "cc", "memory");
}

static void put_cell(uint16_t at, uint16_t cell) {
  __asm__ volatile("pushw %%es\n\tmovw %w0, %%es\n\tmovw %w1, %%es:(%%di)\n\tpopw %%es"
                   :
                   : "r"((uint16_t)TEXT_SEGMENT), "r"(cell), "D"(at)
                   : "memory");
}

/* Row `row` of the text screen: the text, then blanks to the end. */
static void put_line(uint8_t row, const char* text, uint8_t attribute) {
  uint16_t at = (uint16_t)(row * COLUMNS * 2);
  for (uint8_t col = 0; col < COLUMNS; ++col, at = (uint16_t)(at + 2)) {
    const char c = *text ? *text++ : ' ';
    put_cell(at, (uint16_t)(attribute << 8 | (uint8_t)c));
  }
}

/* ---------------------------------------------------------------- text */

static char* append(char* to, const char* s) {
  while (*s) *to++ = *s++;
  *to = 0;
  return to;
}

static char* append_number(char* to, int32_t v) {
  char digits[12];
  int n = 0;
  if (v < 0) {
    *to++ = '-';
    v = -v;
  }
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *to++ = digits[--n];
  *to = 0;
  return to;
}

static void show_menu(void) {
  char line[COLUMNS + 1];
  put_line(0, " SKETCH - drawing on the VIDI board, the example host of the VIDI host kit", 0x70);
  put_line(2, "  L    line tool                B    box tool", 0x07);
  put_line(3, "  C    next colour              E    erase the drawing", 0x07);
  put_line(4, "  +    zoom in                  -    zoom out", 0x07);
  put_line(5, "  Esc  quit", 0x07);
  put_line(7, "  left button: place a point    right button: let go of the shape", 0x07);
  char* p = append(line, "  driver: ");
  const vidi_far text = {vidi_peek16((vidi_far){3, vidi_driver_segment()}),
                         vidi_peek16((vidi_far){5, vidi_driver_segment()})};
  for (uint16_t i = 0; p < line + COLUMNS; ++i, ++p) {
    *p = (char)vidi_peek((vidi_far){(uint16_t)(text.offset + i), text.segment});
    if (*p == 0) break;
  }
  *p = 0;
  put_line(22, line, 0x08);
}

static void show_status(void) {
  char line[COLUMNS + 1];
  char* p = append(line, "  tool: ");
  p = append(p, tool == LINE ? "line" : "box ");
  p = append(p, "    colour: ");
  p = append_number(p, colour);
  p = append(p, " ");
  p = append(p, colour_names[colour]);
  p = append(p, "    zoom: ");
  append_number(p, zoom);
  put_line(10, line, 0x0F);

  p = append(line, "  mouse: x ");
  p = append_number(p, mouse_x);
  p = append(p, " y ");
  p = append_number(p, mouse_y);
  p = append(p, "    logical: ");
  p = append_number(p, (int32_t)mouse_x * zoom);
  p = append(p, ",");
  append_number(p, (int32_t)mouse_y * zoom);
  put_line(11, line, 0x0F);

  p = append(line, "  shapes: ");
  p = append_number(p, shape_count);
  if (anchored) {
    p = append(p, "    first point at ");
    p = append_number(p, anchor_x);
    p = append(p, ",");
    append_number(p, anchor_y);
  }
  put_line(12, line, 0x0F);
}

/* ---------------------------------------------------------------- drawing */

static int16_t logical(uint16_t screen) { return (int16_t)(screen * zoom); }

static void cursor_at_mouse(void) { vidi_TrackCursor(1, logical(mouse_x), logical(mouse_y)); }
static void cursor_off(void) { vidi_TrackCursor(0, 0, 0); }

/* A box's outline, every pixel drawn once, so that the inverting mode takes
 * it away again exactly. */
static void box_outline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2) {
    const int16_t t = x1;
    x1 = x2, x2 = t;
  }
  if (y1 > y2) {
    const int16_t t = y1;
    y1 = y2, y2 = t;
  }
  vidi_Line(x1, y1, x2, y1);
  if (y2 == y1) return;
  vidi_Line(x1, y2, x2, y2);
  if (y2 - y1 < 2) return;
  vidi_Line(x1, (int16_t)(y1 + 1), x1, (int16_t)(y2 - 1));
  if (x2 != x1) vidi_Line(x2, (int16_t)(y1 + 1), x2, (int16_t)(y2 - 1));
}

static void draw(const struct shape* s) {
  vidi_SetColour(s->colour);
  if (s->tool == LINE)
    vidi_Line(s->x1, s->y1, s->x2, s->y2);
  else
    box_outline(s->x1, s->y1, s->x2, s->y2);
}

/* The following shape, inverted: drawn once it shows, drawn again, the same,
 * it is gone. */
static void invert_rubber(void) {
  vidi_SetXorMode();
  draw(&rubber);
  vidi_SetNormalMode();
}

static void rubber_off(void) {
  if (rubber_shown) invert_rubber();
  rubber_shown = 0;
}

/* The following shape from the anchor to the mouse, in the tool and colour of now. */
static void rubber_to_mouse(void) {
  const struct shape s = {tool, colour, anchor_x, anchor_y, logical(mouse_x), logical(mouse_y)};
  rubber = s;
  invert_rubber();
  rubber_shown = 1;
}

/* The whole screen anew: the view at the zoom, the grid and every shape. */
static void redraw(void) {
  const int16_t extent = (int16_t)(SCREEN * zoom - 1);
  cursor_off();
  vidi_SetZoom((uint16_t)zoom);
  vidi_SetClipWindow(0, 0, extent, extent);
  vidi_EraseBox(0, 0, extent, extent);
  vidi_SetColour(GRID_COLOUR);
  vidi_DrawGrid(GRID_STEP);
  for (uint16_t i = 0; i < shape_count; ++i) draw(&shapes[i]);
  if (anchored) rubber_to_mouse();
  cursor_at_mouse();
}

/* ---------------------------------------------------------------- events */

static void moved(void) {
  cursor_off();
  if (anchored) {
    rubber_off();
    rubber_to_mouse();
  }
  cursor_at_mouse();
}

static void clicked(void) {
  cursor_off();
  if (!anchored) {
    anchored = 1;
    anchor_x = logical(mouse_x);
    anchor_y = logical(mouse_y);
    rubber_to_mouse();
  } else {
    rubber_off();
    anchored = 0;
    if (shape_count < MAX_SHAPES) {
      struct shape s = {tool, colour, anchor_x, anchor_y, logical(mouse_x), logical(mouse_y)};
      shapes[shape_count++] = s;
      draw(&s);
    }
  }
  cursor_at_mouse();
}

static void let_go(void) {
  if (!anchored) return;
  cursor_off();
  rubber_off();
  anchored = 0;
  cursor_at_mouse();
}

/* A key; 0 when it ends the program. */
static int key(uint16_t code) {
  const char c = (char)(code & 0xFF);
  if (c == 27) return 0;
  if (c == 'l' || c == 'L' || c == 'b' || c == 'B') {
    let_go();
    tool = (c == 'l' || c == 'L') ? LINE : BOX;
  } else if (c == 'c' || c == 'C') {
    colour = (uint8_t)(colour % 15 + 1);
    if (colour == 8) colour = 9;  /* index 8 is 7's light grey again */
    if (anchored) {
      cursor_off();
      rubber_off();
      rubber_to_mouse();
      cursor_at_mouse();
    }
  } else if ((c == '+' || c == '=') && zoom > 1) {
    zoom = (int16_t)(zoom / 2);
    anchored = rubber_shown = 0;
    redraw();
  } else if (c == '-' && zoom < 4) {
    zoom = (int16_t)(zoom * 2);
    anchored = rubber_shown = 0;
    redraw();
  } else if (c == 'e' || c == 'E') {
    shape_count = 0;
    anchored = rubber_shown = 0;
    redraw();
  }
  return 1;
}

static int quit(const char* why, int status) {
  vidi_print("SKETCH: ");
  vidi_print(why);
  vidi_print("\r\n");
  vidi_log_close();
  return status;
}

int main(void) {
  const char* log = vidi_arguments();
  if (*log && vidi_log_open(log) != 0) return quit(vidi_error(), 1);
  uint16_t bx = 0, cx = 0, dx = 0;
  if (mouse(0, &bx, &cx, &dx) != 0xFFFF) return quit("there is no mouse driver", 2);
  if (vidi_load_default() != 0) return quit(vidi_error(), 2);
  vidi_handshake(VIDI_MAGIC_QUIET);

  uint16_t buffer = 0;
  uint8_t status = 0;
  vidi_OpenDisplay(vidi_far_of(&buffer), 4, vidi_far_of(&status));
  if (status != 0) return quit("the driver could not open the display (no memory)", 3);

  video(0x0003, 0);       /* the PC's text screen, cleared */
  video(0x0100, 0x2000);  /* without its blinking cursor */
  /* The mouse's range: the board's screen. Set after the video mode, which
     sets the range to the PC's screen. */
  cx = 0, dx = SCREEN - 1;
  mouse(7, &bx, &cx, &dx);
  cx = 0, dx = SCREEN - 1;
  mouse(8, &bx, &cx, &dx);
  mouse(3, &bx, &cx, &dx);
  mouse_x = cx, mouse_y = dx;
  show_menu();

  /* The original driver took the controller for black until it first sent a
     colour, while the controller's reset leaves it white: a dot sends the
     grid's colour, so that the erase that follows sends black with it too. */
  vidi_SetOrigin(0, 0);
  vidi_SetClipWindow(0, 0, SCREEN - 1, SCREEN - 1);
  vidi_SetColour(GRID_COLOUR);
  vidi_Line(0, 0, 0, 0);
  redraw();
  show_status();

  for (;;) {
    uint16_t buttons = 0;
    cx = dx = 0;
    mouse(3, &buttons, &cx, &dx);
    if (cx != mouse_x || dx != mouse_y) {
      mouse_x = cx, mouse_y = dx;
      moved();
      show_status();
    }
    for (uint16_t button = 0; button < 2; ++button) {
      /* Presses since the last look (function 5), where the mouse was at the last. */
      uint16_t count = button;
      mouse(5, &count, &cx, &dx);
      if (count == 0) continue;
      if (cx != mouse_x || dx != mouse_y) {
        mouse_x = cx, mouse_y = dx;
        moved();
      }
      while (count-- > 0) {
        if (button == 0) clicked();
        else let_go();
      }
      show_status();
    }
    if (key_waiting()) {
      if (!key(read_key())) break;
      show_status();
    }
  }

  cursor_off();
  vidi_CloseDisplay();
  vidi_log_close();
  video(0x0003, 0);
  vidi_print("SKETCH: ");
  char count[8];
  append_number(count, shape_count);
  vidi_print(count);
  vidi_print(" shapes drawn\r\n");
  return 0;
}
