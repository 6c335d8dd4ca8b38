/* KITHOST.EXE: a host program of the tests' own, built with the host kit as a
 * host author builds one. It calls operations of every argument kind and
 * result the kit's header has, logs the calls to KIT.VID, and writes what
 * they returned to KIT.TXT. */
#include "vidi.h"

/* Makes one run of calls through the host kit and collects what they return in a text buffer that
   is written out at the end. put and put_hex append at a shared pointer without checking for room,
   so all the output together must fit in 160 bytes; the line main builds takes 107 when the work
   segment matches. */
static char text[160];
/* The next free byte; at - text is the length written to the file. */
static char* at = text;

static void put(const char* s) {
  while (*s) *at++ = *s++;
}

static void put_hex(uint16_t v, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  /* Highest digit first: 0x08B8 with four digits gives 0, 8, B, 8. */
  for (int i = digits - 1; i >= 0; --i) *at++ = hex[(v >> (4 * i)) & 15];
}

/* KIT.TXT, by DOS function 3Ch (create) and 40h (write). */
static void write_results(void) {
  uint16_t ax = 0x3C00, cx = 0, handle;
  uint8_t failed;
  /* DOS reports failure in the carry flag, so setc must directly follow the interrupt. On failure
     AX holds an error code instead of a handle. */
  __asm__ volatile("int $0x21\n\tsetc %2" : "+a"(ax), "+c"(cx), "=m"(failed) : "d"("KIT.TXT") : "cc", "memory");
  if (failed) return;
  handle = ax;
  ax = 0x4000;
  __asm__ volatile("int $0x21" : "+a"(ax) : "b"(handle), "c"((uint16_t)(at - text)), "d"(text) : "cc", "memory");
  ax = 0x3E00;
  __asm__ volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}

int main(void) {
  /* The log is opened before the handshake so that it records the handshake too. */
  if (vidi_log_open("KIT.VID") != 0) return 1;
  if (vidi_load_default() != 0) {
    vidi_print(vidi_error());
    return 2;
  }
  const uint16_t size = vidi_handshake(VIDI_MAGIC_QUIET);

  uint16_t segment = 0;
  /* A starting value other than the expected 0 shows whether OpenDisplay wrote the status. */
  uint8_t status = 0xFF;
  vidi_OpenDisplay(vidi_far_of(&segment), 2, vidi_far_of(&status));
  vidi_SetClipWindow(0, 0, 1023, 1023);
  vidi_SetColour(3);
  const uint8_t colour = vidi_GetColour();
  uint16_t max_x = 0, max_y = 0;
  vidi_GetScreenExtent(vidi_far_of(&max_x), vidi_far_of(&max_y));
  const vidi_far work = vidi_GetWorkBuffer();
  vidi_SetZoom(2);
  const uint16_t zoom = vidi_GetZoom();
  vidi_SetZoom(1);

  static const uint8_t label[] = {5, 'H', 'e', 'l', 'l', 'o'};
  vidi_BoardLabel(vidi_far_of(label), 20, 40);
  vidi_StrokeText(3, vidi_far_of("VIDI kit"), 20, 100, 3);
  static const int16_t dots[] = {500, 500, 10, 0, 0, 10, -10, 0};
  vidi_DrawDots(4, vidi_far_of(dots));
  static const uint8_t cross[] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  vidi_PutBitmap(vidi_far_of(cross), 8, 1, 600, 100, 7, 7, 0);
  static const uint8_t wide[] = {0xFF, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01,
                                 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0xFF};  /* 16 x 8, turned */
  vidi_PutBitmap(vidi_far_of(wide), 16, 1, 20, 0, 15, 7, 3);
  vidi_Circle(300, 600, 80, 60, 1);
  vidi_SetColour(14);
  vidi_Trace(100, 900, 400, 800, 9, 1);
  vidi_SetXorMode();
  vidi_FillBox(250, 550, 350, 650);
  vidi_SetNormalMode();
  vidi_Reserved18(1, 2, 3);
  vidi_TrackCursor(1, 700, 700);
  vidi_log_close();

  put("size=");
  put_hex(size, 4);
  put(" status=");
  put_hex(status, 2);
  put(" colour=");
  put_hex(colour, 2);
  put(" extent=");
  put_hex(max_x, 4);
  put(",");
  put_hex(max_y, 4);
  put(" zoom=");
  put_hex(zoom, 4);
  put(" work=");
  /* The test for zero keeps two unset segments from passing as a match. */
  put(work.segment == segment && segment != 0 ? "the buffer's segment" : "elsewhere");
  put(":");
  put_hex(work.offset, 4);
  put(" stack faults=");
  /* Read after the last call, so the count covers them all. */
  put_hex(vidi_stack_faults, 4);
  put("\r\n");
  write_results();
  return 0;
}
