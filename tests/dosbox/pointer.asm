; POINTER.COM: a DOS program of its own on the VIDI board, without the driver.
; It sets the mouse's range to the board's screen (0..1023 in x and y), then
; logs to POINTER.TXT every new position of the mouse ("M x y"), the presses
; and releases of its buttons as the mouse driver counts them ("P button count
; x y", "R ..."), and every key the BIOS hands it ("K scan:ascii" in hex), and
; plots each position on the board through the ports, in colour 1 + the
; buttons held. R sets the range to 0..639 by 0..199 instead; Esc ends it. The log is opened, appended to and closed for
; every line, so that another process can read it as it grows.

        bits    16
        org     100h

STATUS_PORT     equ 2E6h
DATA_LOW        equ 2E4h
DATA_HIGH       equ 2E5h
ACCEPTS_WORD    equ 40h
CMD_POINT       equ 3
CMD_COLOUR      equ 12

start:
        xor     ax, ax                  ; the mouse: reset, and the board's range
        int     33h
        cmp     ax, 0FFFFh
        jne     no_mouse
        mov     ax, 7
        xor     cx, cx
        mov     dx, 1023
        int     33h
        mov     ax, 8
        xor     cx, cx
        mov     dx, 1023
        int     33h

        mov     dx, STATUS_PORT         ; the board: reset
        mov     al, 1
        out     dx, al

        mov     ah, 3Ch                 ; a new, empty log
        xor     cx, cx
        mov     dx, log_name
        int     21h
        jc      no_log
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        mov     di, line
        mov     si, txt_ready
        call    put_text
        call    log_line

poll:   mov     ax, 3
        int     33h
        mov     [buttons], bx
        cmp     cx, [pos_x]
        jne     .moved
        cmp     dx, [pos_y]
        je      .buttons
.moved: mov     [pos_x], cx
        mov     [pos_y], dx
        call    plot
        mov     di, line
        mov     byte [di], 'M'
        inc     di
        mov     ax, [pos_x]
        call    put_dec
        mov     ax, [pos_y]
        call    put_dec
        call    log_line

.buttons:                               ; presses (function 5) and releases (6) of buttons 0 and 1
        mov     word [which], 5 * 256 + 0
.count: mov     al, [which + 1]
        xor     ah, ah
        mov     bl, [which]
        xor     bh, bh
        int     33h
        or      bx, bx
        jz      .next
        mov     [count], bx
        mov     [at_x], cx
        mov     [at_y], dx
        mov     di, line
        mov     al, 'P'
        cmp     byte [which + 1], 5
        je      .kind
        mov     al, 'R'
.kind:  mov     [di], al
        inc     di
        mov     al, [which]
        xor     ah, ah
        call    put_dec
        mov     ax, [count]
        call    put_dec
        mov     ax, [at_x]
        call    put_dec
        mov     ax, [at_y]
        call    put_dec
        call    log_line
.next:  inc     byte [which]
        cmp     byte [which], 2
        jb      .count
        mov     byte [which], 0
        inc     byte [which + 1]
        cmp     byte [which + 1], 6
        jbe     .count

.keys:  mov     ah, 1                   ; a key waiting?
        int     16h
        jz      poll
        xor     ah, ah
        int     16h
        mov     [key], ax
        mov     di, line
        mov     si, txt_key
        call    put_text
        mov     ax, [key]
        call    put_hex
        call    log_line
        cmp     byte [key], 'r'         ; r: the range of the PC's CGA screen instead
        jne     .esc
        mov     ax, 7
        xor     cx, cx
        mov     dx, 639
        int     33h
        mov     ax, 8
        xor     cx, cx
        mov     dx, 199
        int     33h
.esc:   cmp     byte [key], 27
        jne     poll

        mov     di, line
        mov     si, txt_end
        call    put_text
        call    log_line
        mov     ax, 4C00h
        int     21h

no_mouse:
        mov     dx, msg_no_mouse
        jmp     fail
no_log: mov     dx, msg_no_log
fail:   mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

; The point (pos_x, pos_y) on the board, in colour 1 + buttons.
plot:   mov     ax, CMD_COLOUR
        call    send
        mov     ax, [buttons]
        inc     ax
        call    send
        mov     ax, CMD_POINT
        call    send
        mov     ax, [pos_x]
        call    send
        mov     ax, 1023                ; the board counts rows from the bottom
        sub     ax, [pos_y]
        ; fall through

; Sends the word in AX once the board accepts one: low byte, then high byte.
send:   push    dx
        push    ax
        mov     dx, STATUS_PORT
.wait:  in      al, dx
        test    al, ACCEPTS_WORD
        jz      .wait
        pop     ax
        mov     dx, DATA_LOW
        out     dx, al
        mov     dx, DATA_HIGH
        xchg    al, ah
        out     dx, al
        xchg    al, ah
        pop     dx
        ret

; Appends the '$'-ended text at SI to the line at DI.
put_text:
        lodsb
        cmp     al, '$'
        je      .done
        mov     [di], al
        inc     di
        jmp     put_text
.done:  ret

; Appends a space and AX in decimal to the line at DI.
put_dec:
        mov     byte [di], ' '
        inc     di
        mov     bx, 10
        xor     cx, cx
.split: xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .split
.out:   pop     ax
        add     al, '0'
        mov     [di], al
        inc     di
        loop    .out
        ret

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

; Ends the line at DI and appends it to the log.
log_line:
        mov     byte [di], 13
        mov     byte [di + 1], 10
        add     di, 2
        mov     ax, 3D01h               ; open for writing
        mov     dx, log_name
        int     21h
        jc      no_log
        mov     bx, ax
        mov     ax, 4202h               ; to its end
        xor     cx, cx
        xor     dx, dx
        int     21h
        mov     cx, di
        sub     cx, line
        mov     ah, 40h
        mov     dx, line
        int     21h
        mov     ah, 3Eh
        int     21h
        ret

log_name        db "POINTER.TXT", 0
hex_digits      db "0123456789ABCDEF"
txt_ready       db "READY$"
txt_key         db "K $"
txt_end         db "END$"
msg_no_mouse    db "POINTER: no mouse driver", 13, 10, "$"
msg_no_log      db "POINTER: cannot write POINTER.TXT", 13, 10, "$"

        align   2
buttons         dw 0
pos_x           dw 0FFFFh               ; nothing logged yet: the first poll logs
pos_y           dw 0FFFFh
which           dw 0                    ; low byte the button, high byte the function
count           dw 0
at_x            dw 0
at_y            dw 0
key             dw 0
line            times 64 db 0
