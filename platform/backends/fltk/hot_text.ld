/* The code a running Tarvo uses, laid out together at the front of the
   program's text.

   The kernel maps a program's text in windows of 64 KiB or more around
   each page that is touched (fault-around, or the page cache's whole large
   folio: 128 KiB windows were seen on ext4), so a function that runs
   anywhere in a window costs the whole window in resident memory.  Linked in the order of
   the archives, the few FLTK and X functions that start, draw, idle and
   launch are spread between the file chooser, the help view, the
   demangler and the session client, and nearly all of the text ends up
   mapped.  Gathered here, they take a handful of windows and the rest is
   only mapped when a dialog or an error needs it.

   Used with the default linker script (INSERT), for the static toolkit only.
   The list is what a profile of start-up, idle, a click, the history keys
   and two launches ran, bare and under a window manager; a member that is
   missing from it costs memory, never behaviour.  */

SECTIONS
{
  .text.tarvo_hot :
  {
    *(.text.startup .text.startup.*)
    /* The C library's start and its atexit. */
    *crt1.o(.text) *crti.o(.text) *crtbegin*.o(.text) *libc_nonshared.a:*(.text .text._*)
    /* Tarvo's own code, all of it. */
    *libtarvo_*.a:*(.text .text._*)
    */tarvo_backend_fltk.dir/*(.text .text._*)
    */tarvo.dir/*(.text .text._*)
    /* FLTK: the event loop, the X driver, windows, drawing and fonts. */
    *libfltk.a:Fl.o(.text .text._*)
    *libfltk.a:Fl_x.o(.text .text._*)
    *libfltk.a:Fl_Device.o(.text .text._*)
    *libfltk.a:Fl_Double_Window.o(.text .text._*)
    *libfltk.a:Fl_Group.o(.text .text._*)
    *libfltk.a:Fl_Image.o(.text .text._*)
    *libfltk.a:Fl_Pixmap.o(.text .text._*)
    *libfltk.a:Fl_Tooltip.o(.text .text._*)
    *libfltk.a:Fl_Widget.o(.text .text._*)
    *libfltk.a:Fl_Window.o(.text .text._*)
    *libfltk.a:Fl_compose.o(.text .text._*)
    *libfltk.a:Fl_get_system_colors.o(.text .text._*)
    *libfltk.a:fl_boxtype.o(.text .text._*)
    *libfltk.a:fl_color.o(.text .text._*)
    *libfltk.a:fl_draw_pixmap.o(.text .text._*)
    *libfltk.a:fl_font.o(.text .text._*)
    *libfltk.a:fl_rect.o(.text .text._*)
    *libfltk.a:fl_set_font.o(.text .text._*)
    *libfltk.a:fl_utf.o(.text .text._*)
    *libfltk.a:flstring.o(.text .text._*)
    *libfltk.a:screen_xywh.o(.text .text._*)
    /* The X extensions FLTK asks about at start. */
    *libXrandr.a:*(.text .text._*)
    *libXfixes.a:*(.text .text._*)
    *libXext.a:Xdbe.o(.text .text._*)
    *libXext.a:Xge.o(.text .text._*)
    *libXext.a:extutil.o(.text .text._*)
    /* The C++ runtime's allocation, guards, containers and threads. */
    *libstdc++.a:new_op*.o(.text .text._*)
    *libstdc++.a:del_op*.o(.text .text._*)
    *libstdc++.a:guard.o(.text .text._*)
    *libstdc++.a:hash_bytes.o(.text .text._*)
    *libstdc++.a:hashtable_c++0x.o(.text .text._*)
    *libstdc++.a:tree.o(.text .text._*)
    *libstdc++.a:chrono.o(.text .text._*)
    *libstdc++.a:thread.o(.text .text._*)
    *libstdc++.a:condition_variable.o(.text .text._*)
    *libstdc++.a:system_error.o(.text .text._*)
  }
}
INSERT BEFORE .text;
