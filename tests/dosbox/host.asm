; HOST.COM: a small DOS host of our own for the driver. It loads VIDI.EXE the
; way a host program does (function 4Bh, load overlay, which applies the
; relocations), reads the description text through the pointer at offset 3,
; makes the handshake with magic 0xA55B and then 0xA55A, calls a few
; operations that need no controller through the OperationTable, and writes
; what it saw to OUT.TXT, one fact a line. The banner goes to standard output.

        bits    16
        org     100h

SLOT_GET_SCREEN_EXTENT  equ 6
SLOT_GET_COLOUR         equ 7
SLOT_SET_COLOUR         equ 8
SLOT_GET_ZOOM           equ 9

start:
        mov     ah, 4Ah                 ; keep 64 KiB of the memory a .COM owns
        mov     bx, 1000h
        int     21h
        mov     ah, 48h                 ; a block for the driver
        mov     bx, 1000h
        int     21h
        mov     si, msg_no_memory
        jc      fail
        mov     [driver_seg], ax
        mov     [overlay_block], ax     ; load segment
        mov     [overlay_block + 2], ax ; relocation factor
        push    ds
        pop     es
        mov     ax, 4B03h
        mov     dx, exe_name
        mov     bx, overlay_block
        int     21h
        mov     si, msg_no_load
        jc      fail
        mov     ah, 3Ch                 ; create OUT.TXT
        xor     cx, cx
        mov     dx, out_name
        int     21h
        mov     si, msg_no_file
        jc      fail
        mov     [out_handle], ax

        ; The description text, through the far pointer at image offset 3.
        mov     di, line
        mov     si, txt_description
        call    put_text
        push    ds
        mov     es, [driver_seg]
        lds     si, [es:3]
.copy:  lodsb
        or      al, al
        jz      .copied
        mov     [cs:di], al
        inc     di
        jmp     .copy
.copied:
        pop     ds
        call    end_line

        mov     ax, 0A55Bh
        call    handshake
        mov     ax, 0A55Ah
        call    handshake

        ; GetScreenExtent(maxX, maxY): two far pointers, 8 bytes.
        mov     [sp_before], sp
        push    ds
        push    word max_x
        push    ds
        push    word max_y
        mov     bx, SLOT_GET_SCREEN_EXTENT
        call    call_slot
        mov     di, line
        mov     si, txt_extent
        call    put_text
        mov     ax, [max_x]
        call    put_hex
        mov     byte [di], ','
        inc     di
        mov     ax, [max_y]
        call    put_hex
        call    put_stack
        call    end_line

        call    get_colour
        mov     [sp_before], sp         ; SetColour(3): one word
        push    word 3
        mov     bx, SLOT_SET_COLOUR
        call    call_slot
        call    get_colour

        mov     [sp_before], sp         ; GetZoom: no arguments, a word
        mov     bx, SLOT_GET_ZOOM
        call    call_slot
        push    ax
        mov     di, line
        mov     si, txt_zoom
        call    put_text
        pop     ax
        call    put_hex
        call    put_stack
        call    end_line

        mov     ah, 3Eh
        mov     bx, [out_handle]
        int     21h
        mov     ax, 4C00h
        int     21h

fail:   mov     dx, si
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

; DriverEntry with the magic in AX, then a line of what it returned and wrote
; and the size of the driver's block afterwards.
handshake:
        mov     [host_block + 6], ax
        mov     word [host_block + 0], 0FFFFh
        mov     word [host_block + 8], 0FFFFh
        mov     [magic], ax
        mov     [sp_before], sp
        push    ds
        push    word host_block
        mov     ax, [driver_seg]
        mov     [target + 2], ax
        mov     word [target], 0
        call    far [target]
        mov     [result], ax
        mov     di, line
        mov     si, txt_entry
        call    put_text
        mov     ax, [magic]
        call    put_hex
        mov     si, txt_result
        call    put_text
        mov     ax, [result]
        call    put_hex
        mov     si, txt_code
        call    put_text
        mov     ax, [host_block + 0]
        call    put_hex
        mov     si, txt_table
        call    put_text
        mov     ax, [host_block + 4]
        sub     ax, [driver_seg]        ; 0000 when the table lies in the driver's segment
        call    put_hex
        mov     byte [di], ':'
        inc     di
        mov     ax, [host_block + 2]
        call    put_hex
        mov     si, txt_colours
        call    put_text
        mov     ax, [host_block + 8]
        call    put_hex
        mov     si, txt_block
        call    put_text
        mov     ax, [driver_seg]        ; the size in the block's memory control block
        dec     ax
        mov     es, ax
        mov     ax, [es:3]
        call    put_hex
        call    put_stack
        call    end_line
        ret

; GetColour, then a line of its result.
get_colour:
        mov     [sp_before], sp
        mov     bx, SLOT_GET_COLOUR
        call    call_slot
        push    ax
        mov     di, line
        mov     si, txt_colour
        call    put_text
        pop     ax
        xor     ah, ah                  ; a byte result: AL only
        call    put_hex
        call    put_stack
        call    end_line
        ret

; Far-calls operation BX through the table the handshake handed out; the
; arguments are on the stack below this routine's return address.
call_slot:
        pop     word [return]
        les     si, [host_block + 2]
        shl     bx, 1
        mov     ax, [es:si + bx]
        mov     [target], ax
        mov     [target + 2], es
        call    far [target]
        push    word [return]
        ret

; " stack=ok" when SP is back where it was before the arguments were pushed
; (its caller, at that same depth, made the near call to here).
put_stack:
        mov     si, txt_stack_ok
        mov     ax, sp
        add     ax, 2
        cmp     ax, [sp_before]
        je      .ok
        mov     si, txt_stack_bad
.ok:    jmp     put_text

; Appends the '$'-ended text at SI to the line at DI.
put_text:
        lodsb
        cmp     al, '$'
        je      .done
        mov     [di], al
        inc     di
        jmp     put_text
.done:  ret

; Appends AX as four hex digits to the line at DI.
put_hex:
        mov     cx, 4
.digit: rol     ax, 4
        mov     bx, ax
        and     bx, 0Fh
        mov     dl, [hex_digits + bx]
        mov     [di], dl
        inc     di
        loop    .digit
        ret

; Ends the line at DI and writes it to OUT.TXT.
end_line:
        mov     byte [di], 13
        mov     byte [di + 1], 10
        add     di, 2
        mov     cx, di
        sub     cx, line
        mov     ah, 40h
        mov     bx, [out_handle]
        mov     dx, line
        int     21h
        ret

exe_name        db "VIDI.EXE", 0
out_name        db "OUT.TXT", 0
hex_digits      db "0123456789ABCDEF"
msg_no_memory   db "HOST: no memory for the driver", 13, 10, "$"
msg_no_load     db "HOST: cannot load VIDI.EXE", 13, 10, "$"
msg_no_file     db "HOST: cannot create OUT.TXT", 13, 10, "$"
txt_description db "description=$"
txt_entry       db "entry $"
txt_result      db " result=$"
txt_code        db " code=$"
txt_table       db " table=$"
txt_colours     db " colours=$"
txt_block       db " block=$"
txt_extent      db "extent=$"
txt_colour      db "colour=$"
txt_zoom        db "zoom=$"
txt_stack_ok    db " stack=ok$"
txt_stack_bad   db " stack=wrong$"

        align   2
driver_seg      dw 0
overlay_block   dw 0, 0
out_handle      dw 0
host_block      times 10 db 0
magic           dw 0
result          dw 0
target          dw 0, 0
return          dw 0
sp_before       dw 0
max_x           dw 0
max_y           dw 0
line            times 160 db 0
