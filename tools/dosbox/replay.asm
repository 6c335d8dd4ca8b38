; REPLAY.COM: replays a pack of driver calls (`vidi pack`, docs/pack.md)
; against VIDI.EXE under a real DOS and writes what every call returned.
;
;   REPLAY [PACK [RESULTS [DRIVER]]]     defaults: CALLS.PAK RESULTS.BIN VIDI.EXE
;
; It loads the driver as a host program does (DOS function 4Bh, load overlay,
; which applies the relocations), then reads the pack one record at a time:
; places the record's data in its 64 KiB work segment, zeroes the outputs,
; pushes the argument words (adding the work segment to the segment words),
; far-calls the driver (the handshake at image offset 0, every other call
; through the OperationTable the handshake handed out), checks that SP came
; back where it was, and writes AX, DX and the output fields to the results
; file. A failure ends the run with a message on standard output, the same
; text in the results file's end record, and a nonzero exit code (the status,
; see docs/pack.md). Needs a 386: the decimal numbers are divided in 32 bits.

        bits    16
        cpu     386
        org     100h

; Exit codes, also the status of the end record.
ST_DONE         equ 0
ST_USAGE        equ 1
ST_NO_FILE      equ 2
ST_BAD_PACK     equ 3
ST_NO_MEMORY    equ 4
ST_NO_DRIVER    equ 5
ST_CALL_FAILED  equ 6
ST_WRITE_FAILED equ 7

HANDSHAKE       equ 0FFFFh          ; a record's call field for DriverEntry
SLOT_COUNT      equ 52
MAX_WORDS       equ 16
MAX_DATA        equ 8
MAX_OUTPUTS     equ 8
MAX_DATA_BYTES  equ 32768 + 2       ; a call's data, and the HostBlock's magic
MAX_OUTPUT_BYTES equ 250            ; a results record holds their count in a byte
ZERO_FIRST      equ 80h             ; output kind flag: zeroed before the call
HOST_BLOCK_OPERATIONS equ 2         ; the OperationTable's far pointer in the HostBlock
WORK_PARAGRAPHS equ 1000h           ; the work segment: 64 KiB
LEAST_DRIVER_BLOCK equ 0800h        ; the least block the driver is loaded into, as vidi's host
STACK_BYTES     equ 2048
RELOCATION_PIECE equ 64                 ; relocations read at once

start:
        cld
        mov     sp, stack_top           ; our own stack, inside what we keep
        mov     ah, 4Ah                 ; give back all memory but this program's
        mov     bx, program_end + 15    ; (ES = our PSP at start)
        shr     bx, 4
        int     21h
        mov     al, ST_NO_MEMORY
        mov     si, txt_no_shrink
        jc      fail_text

        call    parse_command_line
        call    results_not_an_input

        ; The results file first, so that every later failure can be written there.
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, results_name
        int     21h
        jnc     .made
        mov     [dos_error], ax
        call    msg_start
        mov     si, txt_cannot_create
        call    put_str
        mov     si, results_name
        call    put_str
        call    put_dos_error
        mov     al, ST_NO_FILE
        jmp     fail
.made:  mov     [results_handle], ax
        mov     dx, results_header
        mov     cx, results_header_bytes
        call    write_results

        ; The pack and its header.
        mov     ax, 3D00h
        mov     dx, pack_name
        int     21h
        jnc     .opened
        mov     [dos_error], ax
        call    msg_start
        mov     si, txt_cannot_open
        call    put_str
        mov     si, pack_name
        call    put_str
        call    put_dos_error
        mov     al, ST_NO_FILE
        jmp     fail
.opened:
        mov     [pack_handle], ax
        mov     dx, pack_header
        mov     cx, 16
        call    read_pack
        jc      .not_pack
        mov     si, pack_header
        mov     di, pack_magic
        mov     cx, 8
        repe    cmpsb
        jne     .not_pack
        cmp     word [pack_header + 8], 1
        je      .version_ok
        call    msg_start
        mov     si, pack_name
        call    put_str
        mov     si, txt_version
        call    put_str
        movzx   eax, word [pack_header + 8]
        call    put_dec
        mov     si, txt_version_1
        call    put_str
        mov     al, ST_BAD_PACK
        jmp     fail
.not_pack:
        call    msg_start
        mov     si, pack_name
        call    put_str
        mov     si, txt_not_pack
        call    put_str
        mov     al, ST_BAD_PACK
        jmp     fail
.version_ok:
        mov     eax, [pack_header + 12]
        mov     [record_count], eax

        ; The work segment, zeroed as vidi's host segment is at power-on.
        mov     ah, 48h
        mov     bx, WORK_PARAGRAPHS
        int     21h
        jnc     .work
        mov     al, ST_NO_MEMORY
        mov     si, txt_no_work
        jmp     fail_text
.work:  mov     [work_seg], ax
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 8000h
        rep     stosw
        push    ds
        pop     es

        call    load_driver

        ; Where DOS put things, for comparing segments: the driver, the work
        ; segment, and the top of the largest free block (the driver reserves
        ; its memory at the top of that block).
        mov     ah, 48h
        mov     bx, 0FFFFh              ; refused: BX = the largest free block
        int     21h
        xor     ax, ax
        or      bx, bx
        jz      .top
        mov     [scratch], bx
        mov     ah, 48h                 ; exactly that much: the first block that size
        int     21h
        jc      .no_top
        mov     es, ax
        add     ax, [scratch]
        push    ax
        mov     ah, 49h
        int     21h
        pop     ax
        push    ds
        pop     es
        jmp     .top
.no_top:
        xor     ax, ax
.top:   mov     [load_record + 6], ax
        mov     ax, [driver_seg]
        mov     [load_record + 2], ax
        mov     ax, [work_seg]
        mov     [load_record + 4], ax
        mov     dx, load_record
        mov     cx, 8
        call    write_results

; ---------------------------------------------------------------- the records

next_record:
        mov     eax, [records_done]
        cmp     eax, [record_count]
        je      all_done
        mov     dx, rec
        mov     cx, 12
        call    read_pack
        jc      cut_short

        ; The fixed part: call, line, counts, result, segment words.
        mov     ax, [rec + 0]
        cmp     ax, HANDSHAKE
        je      .slot_ok
        cmp     ax, SLOT_COUNT
        jb      .slot_ok
        call    bad_record
        mov     si, txt_bad_slot
        call    put_str
        movzx   eax, word [rec + 0]
        call    put_dec
        mov     si, txt_no_such_slot
        jmp     bad_pack_text
.slot_ok:
        cmp     byte [rec + 6], MAX_WORDS
        ja      .too_many
        cmp     byte [rec + 7], MAX_DATA
        ja      .too_many
        cmp     byte [rec + 8], MAX_OUTPUTS
        ja      .too_many
        cmp     byte [rec + 9], 3
        jbe     .counts_ok
.too_many:
        call    bad_record
        mov     si, txt_too_many
        jmp     bad_pack_text
.counts_ok:
        mov     ax, [rec + 10]          ; no segment bit beyond the words
        mov     cl, [rec + 6]
        shr     ax, cl
        test    ax, ax                  ; (a shift by 0 sets no flags)
        jz      .mask_ok
        call    bad_record
        mov     si, txt_bad_mask
        jmp     bad_pack_text
.mask_ok:
        cmp     word [rec + 0], HANDSHAKE
        jne     .after_handshake
        cmp     byte [rec + 6], 2       ; a handshake's words: the HostBlock's far pointer
        je      .order_ok
        call    bad_record
        mov     si, txt_bad_handshake
        jmp     bad_pack_text
.after_handshake:
        cmp     byte [have_table], 0
        jne     .order_ok
        call    bad_record
        mov     si, txt_bad_slot
        call    put_str
        movzx   eax, word [rec + 0]
        call    put_dec
        mov     si, txt_before_handshake
        jmp     bad_pack_text
.order_ok:

        ; The tables: words, data blocks (offset, length), outputs (offset,
        ; length, kind), all in one read.
        movzx   ax, byte [rec + 6]
        shl     ax, 1
        add     ax, tables
        mov     [data_table], ax
        movzx   cx, byte [rec + 7]
        shl     cx, 2
        add     ax, cx
        mov     [output_table], ax
        movzx   cx, byte [rec + 8]
        shl     cx, 2
        add     ax, cx
        sub     ax, tables
        mov     cx, ax
        mov     dx, tables
        call    read_pack
        jc      cut_short

        ; Every data block and output inside the work segment.
        mov     si, [data_table]
        movzx   cx, byte [rec + 7]
        xor     ebx, ebx                ; all data bytes
        jcxz    .data_checked
.check_data:
        movzx   eax, word [si + 2]
        add     ebx, eax
        movzx   edx, word [si]
        add     eax, edx
        cmp     eax, 10000h
        ja      .outside
        add     si, 4
        loop    .check_data
.data_checked:
        cmp     ebx, MAX_DATA_BYTES
        jbe     .data_ok
        call    bad_record
        mov     si, txt_too_much_data
        jmp     bad_pack_text
.data_ok:
        mov     si, [output_table]
        movzx   cx, byte [rec + 8]
        xor     bx, bx                  ; all output bytes
        jcxz    .outputs_checked
.check_output:
        mov     al, [si + 3]
        and     al, 7Fh                 ; the kind without ZERO_FIRST
        jz      .bad_kind
        cmp     al, 5
        ja      .bad_kind
        movzx   eax, byte [si + 2]
        add     bx, ax
        movzx   edx, word [si]
        add     eax, edx
        cmp     eax, 10000h
        ja      .outside
        add     si, 4
        loop    .check_output
.outputs_checked:
        cmp     bx, MAX_OUTPUT_BYTES
        jbe     .pointers
        call    bad_record
        mov     si, txt_too_many_outputs
        jmp     bad_pack_text

        ; The far pointers the driver is handed. It reads its own number of
        ; words from the last ones pushed; the segment word of each of its far
        ; pointers must be marked as relative and be 0, so that every far
        ; pointer lies in the work segment, where the records' data and
        ; outputs are (a pointer elsewhere would let the driver read and write
        ; DOS's memory, its interrupt vectors first).
.pointers:
        mov     cl, 2                   ; DriverEntry: the HostBlock's pointer
        mov     dx, 1
        movzx   bx, byte [rec + 0]
        cmp     word [rec + 0], HANDSHAKE
        je      .its_words
        mov     cl, [slot_words + bx]
        shl     bx, 1
        mov     dx, [slot_pointers + bx]
.its_words:
        mov     ch, [rec + 6]
        sub     ch, cl                  ; words pushed before those the driver reads
        jae     .enough_words
        call    bad_record
        mov     si, txt_few_words
        call    put_str
        movzx   eax, word [rec + 0]
        call    put_dec
        mov     si, txt_takes
        jmp     bad_pack_text
.enough_words:
        mov     cl, ch
        shl     dx, cl                  ; the pointers' segment words, as the record has them
        mov     ax, [rec + 10]
        and     ax, dx
        cmp     ax, dx
        jne     .wild
        mov     si, tables
.segment_word:
        shr     dx, 1
        jnc     .next_word
        cmp     word [si], 0
        jne     .wild
.next_word:
        add     si, 2
        or      dx, dx
        jnz     .segment_word
        jmp     .place
.wild:
        call    bad_record
        mov     si, txt_wild_pointer
        jmp     bad_pack_text
.bad_kind:
        call    bad_record
        mov     si, txt_bad_kind
        jmp     bad_pack_text
.outside:
        call    bad_record
        mov     si, txt_outside
        jmp     bad_pack_text

        ; The data, read straight from the pack into the work segment.
.place:
        mov     si, [data_table]
        movzx   cx, byte [rec + 7]
        jcxz    .placed
.place_one:
        push    cx
        mov     dx, [si]                ; offset
        mov     cx, [si + 2]            ; length
        jcxz    .placed_one
        mov     bx, [pack_handle]
        mov     ax, [work_seg]
        push    ds
        mov     ds, ax
        mov     ah, 3Fh
        int     21h
        pop     ds
        jc      .data_cut
        cmp     ax, cx
        jne     .data_cut
.placed_one:
        pop     cx
        add     si, 4
        loop    .place_one
        jmp     .placed
.data_cut:
        pop     cx
        jmp     cut_short
.placed:

        ; The outputs marked so, zeroed.
        mov     si, [output_table]
        movzx   dx, byte [rec + 8]
        mov     es, [work_seg]
.zero:  or      dx, dx
        jz      .zeroed
        test    byte [si + 3], ZERO_FIRST
        jz      .zero_next
        mov     di, [si]
        movzx   cx, byte [si + 2]
        xor     al, al
        rep     stosb
.zero_next:
        add     si, 4
        dec     dx
        jmp     .zero
.zeroed:
        push    ds
        pop     es

        ; The target: image offset 0 for the handshake, else the table's entry.
        mov     ax, [rec + 0]
        cmp     ax, HANDSHAKE
        jne     .through_table
        mov     word [target], 0
        mov     ax, [driver_seg]
        mov     [target + 2], ax
        jmp     .call
.through_table:
        mov     bx, ax
        shl     bx, 1
        les     si, [table]
        mov     ax, [es:si + bx]
        mov     [target], ax
        mov     [target + 2], es
        push    ds
        pop     es

        ; The call: the words pushed first one first, a segment word with the
        ; work segment added; the driver removes them.
.call:
        mov     [sp_before], sp
        mov     si, tables
        movzx   cx, byte [rec + 6]
        mov     dx, [rec + 10]          ; the segment words, bit 0 first
        jcxz    .pushed
.push_one:
        lodsw
        test    dx, 1
        jz      .plain
        add     ax, [work_seg]
.plain: push    ax
        shr     dx, 1
        loop    .push_one
.pushed:
        call    far [target]
        mov     [cs:ret_ax], ax         ; the result, before anything else
        mov     [cs:ret_dx], dx
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        cld
        cmp     sp, [sp_before]
        je      .stack_ok
        jmp     stack_wrong
.stack_ok:

        ; After the handshake: the OperationTable it wrote into the HostBlock
        ; it was given (the record's two words), which must lie in the driver.
        cmp     word [rec + 0], HANDSHAKE
        jne     .keep
        mov     ax, [tables]            ; the block's segment word ...
        test    word [rec + 10], 1
        jz      .absolute
        add     ax, [work_seg]
.absolute:
        mov     es, ax
        mov     si, [tables + 2]        ; ... and its offset
        mov     ax, [es:si + HOST_BLOCK_OPERATIONS]
        mov     dx, [es:si + HOST_BLOCK_OPERATIONS + 2]
        push    ds
        pop     es
        mov     [table], ax
        mov     [table + 2], dx
        cmp     dx, [driver_seg]
        je      .table_ok
        call    call_failed_start
        mov     si, txt_table_outside
        call    put_str
        mov     ax, [table + 2]
        call    put_hex4
        mov     al, ':'
        stosb
        mov     ax, [table]
        call    put_hex4
        mov     si, txt_outside_driver
        call    put_str
        mov     al, ST_CALL_FAILED
        jmp     fail
.table_ok:
        mov     byte [have_table], 1

        ; The result record: 'C', output bytes, AX, DX, the output fields.
.keep:
        mov     di, result_record + 6
        mov     si, [output_table]
        movzx   dx, byte [rec + 8]
        mov     bx, [work_seg]
.copy:  or      dx, dx
        jz      .copied
        movzx   cx, byte [si + 2]
        push    si
        mov     si, [si]
        push    ds
        mov     ds, bx
        rep     movsb
        pop     ds
        pop     si
        add     si, 4
        dec     dx
        jmp     .copy
.copied:
        mov     cx, di
        sub     cx, result_record
        mov     byte [result_record], 'C'
        mov     ax, cx
        sub     ax, 6
        mov     [result_record + 1], al
        mov     ax, [ret_ax]
        mov     [result_record + 2], ax
        mov     ax, [ret_dx]
        mov     [result_record + 4], ax
        mov     dx, result_record
        call    write_results
        inc     dword [records_done]
        jmp     next_record

; After the last record: nothing may follow it; then the end record.
all_done:
        mov     dx, scratch
        mov     cx, 1
        mov     bx, [pack_handle]
        mov     ah, 3Fh
        int     21h
        mov     [dos_error], ax
        jc      .read_error
        or      ax, ax
        jz      .at_end
        call    msg_start
        mov     si, txt_bad_pack
        call    put_str
        mov     si, txt_bytes_after
        call    put_str
        mov     al, ST_BAD_PACK
        jmp     fail
.read_error:
        call    read_failed
.at_end:
        mov     byte [end_status], ST_DONE
        mov     word [end_length], 0
        mov     eax, [records_done]
        mov     [end_calls], eax
        mov     dx, end_record
        mov     cx, end_record_bytes
        call    write_results
        mov     ah, 3Eh
        mov     bx, [results_handle]
        int     21h
        jc      write_failed
        mov     word [results_handle], 0
        call    msg_start
        mov     eax, [records_done]
        call    put_dec
        mov     si, txt_done
        call    put_str
        mov     si, results_name
        call    put_str
        call    print_msg
        mov     ax, 4C00h + ST_DONE
        int     21h

; ---------------------------------------------------------------- failures

; The pack ended inside a record.
cut_short:
        call    bad_record
        mov     si, txt_cut_short
bad_pack_text:
        call    put_str
        mov     al, ST_BAD_PACK
        jmp     fail

; The call returned with SP elsewhere: "removed N bytes, expected M".
stack_wrong:
        mov     bx, sp
        mov     sp, [sp_before]         ; our own stack back, to end cleanly
        call    call_failed_start
        mov     si, txt_removed
        call    put_str
        movzx   ax, byte [rec + 6]
        shl     ax, 1                   ; the bytes pushed
        add     ax, bx
        sub     ax, [sp_before]         ; SP after - SP at the call
        movsx   eax, ax
        call    put_signed
        mov     si, txt_expected
        call    put_str
        movzx   eax, byte [rec + 6]
        shl     eax, 1
        call    put_dec
        mov     al, ST_CALL_FAILED
        jmp     fail

; "REPLAY: record N (script line L, slot S): "
call_failed_start:
        call    msg_start
        mov     si, txt_record
        call    put_str
        mov     eax, [records_done]
        inc     eax
        call    put_dec
        mov     si, txt_script_line
        call    put_str
        mov     eax, [rec + 2]
        call    put_dec
        mov     ax, [rec + 0]
        cmp     ax, HANDSHAKE
        jne     .slot
        mov     si, txt_handshake
        call    put_str
        jmp     .done
.slot:  mov     si, txt_slot
        call    put_str
        movzx   eax, word [rec + 0]
        call    put_dec
.done:  mov     si, txt_close
        jmp     put_str

; "REPLAY: bad pack: record N "
bad_record:
        call    msg_start
        mov     si, txt_bad_pack
        call    put_str
        mov     si, txt_record
        call    put_str
        mov     eax, [records_done]
        inc     eax
        call    put_dec
        mov     al, ' '
        stosb
        ret

read_failed:
        call    msg_start
        mov     si, txt_cannot_read
        call    put_str
        mov     si, pack_name
        call    put_str
        call    put_dos_error
        mov     al, ST_NO_FILE
        jmp     fail

write_failed:
        mov     word [results_handle], 0  ; nothing more can go there
        call    msg_start
        mov     si, txt_cannot_write
        call    put_str
        mov     si, results_name
        call    put_str
        mov     si, txt_disk_full
        call    put_str
        mov     al, ST_WRITE_FAILED
        jmp     fail

; A failure with a fixed text: AL the status, SI the text.
fail_text:
        push    ax
        push    si
        call    msg_start
        pop     si
        call    put_str
        pop     ax
; A failure: AL the status, the message from msg to DI. It goes to standard
; output and, when the results file is open, into its end record; then the
; program ends with the status as its exit code.
fail:
        push    cs
        pop     ds
        push    cs
        pop     es
        mov     [end_status], al
        call    print_msg
        mov     bx, [results_handle]
        or      bx, bx
        jz      .exit
        mov     eax, [records_done]
        mov     [end_calls], eax
        mov     cx, [msg_length]
        sub     cx, 8                   ; without "REPLAY: "
        mov     [end_length], cx
        mov     dx, end_record
        mov     cx, end_record_bytes
        mov     ah, 40h
        int     21h
        mov     dx, msg + 8
        mov     cx, [end_length]
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.exit:  mov     al, [end_status]
        mov     ah, 4Ch
        int     21h

; Writes the message (msg to DI) and CR LF to standard output; keeps its length.
print_msg:
        mov     cx, di
        sub     cx, msg
        mov     [msg_length], cx
        mov     word [di], 0A0Dh
        add     cx, 2
        mov     ah, 40h
        mov     bx, 1
        mov     dx, msg
        int     21h
        ret

; ---------------------------------------------------------------- the driver

; Opens the driver's file, checks that it is a whole DOS executable whose load
; image fits one segment, gives it a block (as vidi's host does: what the
; image needs, at least 800h paragraphs) and has DOS load it there.
load_driver:
        mov     ax, 3D00h
        mov     dx, driver_name
        int     21h
        jnc     .opened
        mov     [dos_error], ax
        call    driver_msg
        mov     si, txt_cannot_open_it
        call    put_str
        call    put_dos_error
        jmp     .fail
.opened:
        mov     [driver_handle], ax
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 28
        mov     dx, mz_header
        int     21h
        jc      .short
        cmp     ax, 28
        jb      .short
        mov     ax, [mz_header]
        cmp     ax, 'MZ'
        je      .mz
        cmp     ax, 'ZM'
        je      .mz
.not_exe:
        call    driver_msg
        mov     si, txt_not_exe
        call    put_str
        jmp     .close_fail
.short: call    driver_msg
        mov     si, txt_too_short
        call    put_str
        jmp     .close_fail
.mz:
        ; The header's own fields: a last page of less than 512 bytes, and a
        ; header at least as long as its fixed part.
        cmp     word [mz_header + 2], 512
        jae     .header_wrong
        cmp     word [mz_header + 8], 2 ; paragraphs: 28 bytes need two
        jb      .header_wrong
        ; The file's length against the header's: pages of 512 bytes, the last
        ; one holding [2] bytes when that is not 0.
        mov     ax, 4202h
        mov     bx, [driver_handle]
        xor     cx, cx
        xor     dx, dx
        int     21h
        jc      .short
        mov     [file_bytes], ax
        mov     [file_bytes + 2], dx
        movzx   eax, word [mz_header + 4]
        shl     eax, 9
        movzx   edx, word [mz_header + 2]
        or      dx, dx
        jz      .stated
        sub     eax, 512
        add     eax, edx
.stated:
        mov     [stated_bytes], eax
        cmp     [file_bytes], eax
        jae     .whole
        call    driver_msg
        mov     si, txt_cut_is
        call    put_str
        mov     eax, [file_bytes]
        call    put_dec
        mov     si, txt_header_says
        call    put_str
        mov     eax, [stated_bytes]
        call    put_dec
        mov     si, txt_bytes
        call    put_str
        jmp     .close_fail
.whole:
        ; The load image (the file after its header) and the extra paragraphs
        ; the header asks for must fit one 64 KiB segment.
        movzx   edx, word [mz_header + 8]
        shl     edx, 4
        sub     eax, edx
        jae     .image
.header_wrong:
        call    driver_msg
        mov     si, txt_header_wrong
        call    put_str
        jmp     .close_fail
.image: mov     [image_bytes], eax
        movzx   edx, word [mz_header + 0Ah]
        shl     edx, 4
        add     edx, eax
        cmp     edx, 10000h
        jbe     .fits
        call    driver_msg
        mov     si, txt_too_big
        call    put_str
        jmp     .close_fail
.fits:
        call    check_relocations
        jc      .close_fail
        ; Its block: what the image and its extra paragraphs need, at least
        ; LEAST_DRIVER_BLOCK, and never less than what a loader that reads
        ; the header's pages whole (DOSBox's does) may put there from the file.
        mov     eax, [image_bytes]
        add     eax, 15
        shr     eax, 4
        add     ax, [mz_header + 0Ah]
        cmp     ax, LEAST_DRIVER_BLOCK
        jae     .size
        mov     ax, LEAST_DRIVER_BLOCK
.size:  mov     [driver_paragraphs], ax
        movzx   eax, word [mz_header + 4]
        shl     eax, 9
        cmp     eax, [file_bytes]
        jbe     .pages
        mov     eax, [file_bytes]
.pages: movzx   edx, word [mz_header + 8]
        shl     edx, 4
        sub     eax, edx
        add     eax, 15
        shr     eax, 4
        cmp     ax, [driver_paragraphs]
        jbe     .sized
        mov     [driver_paragraphs], ax
.sized: mov     ah, 3Eh
        mov     bx, [driver_handle]
        int     21h

        mov     ah, 48h
        mov     bx, [driver_paragraphs]
        int     21h
        jnc     .block
        mov     al, ST_NO_MEMORY
        mov     si, txt_no_driver_memory
        jmp     fail_text
.block: mov     [driver_seg], ax
        mov     [overlay_block], ax     ; load segment
        mov     [overlay_block + 2], ax ; relocation factor
        mov     ax, 4B03h
        mov     dx, driver_name
        mov     bx, overlay_block
        int     21h
        jnc     .loaded
        mov     [dos_error], ax
        call    driver_msg
        mov     si, txt_dos_refused
        call    put_str
        call    put_dos_error
        jmp     .fail
.loaded:
        mov     es, [driver_seg]
        cmp     byte [es:0], 0E9h       ; the near jump to DriverEntry
        push    ds
        pop     es
        je      .done
        call    driver_msg
        mov     si, txt_no_jump
        call    put_str
        jmp     .fail
.done:  ret
.close_fail:
        mov     ah, 3Eh
        mov     bx, [driver_handle]
        int     21h
.fail:  mov     al, ST_NO_DRIVER
        jmp     fail

; The relocation table must lie in the header, and every relocation in the
; load image: DOS adds the load segment to each word the table names,
; wherever that is. Reads the table in pieces; carry set (and the message
; made) when it breaks either rule or cannot be read.
check_relocations:
        movzx   eax, word [mz_header + 18h]
        movzx   edx, word [mz_header + 6]
        shl     edx, 2
        add     eax, edx
        movzx   edx, word [mz_header + 8]
        shl     edx, 4
        cmp     eax, edx
        jbe     .in_header
        call    driver_msg
        mov     si, txt_relocations_outside
        jmp     .refuse
.in_header:
        mov     ax, 4200h
        mov     bx, [driver_handle]
        xor     cx, cx
        mov     dx, [mz_header + 18h]
        int     21h
        jc      .unreadable
        mov     cx, [mz_header + 6]
.piece: jcxz    .done
        mov     [relocations_left], cx
        cmp     cx, RELOCATION_PIECE
        jbe     .read
        mov     cx, RELOCATION_PIECE
.read:  mov     [piece], cx
        shl     cx, 2
        mov     ah, 3Fh
        mov     bx, [driver_handle]
        mov     dx, relocation_buffer
        int     21h
        jc      .unreadable
        cmp     ax, cx
        jne     .unreadable
        mov     si, relocation_buffer
        mov     cx, [piece]
.each:  movzx   eax, word [si + 2]      ; its segment, then its offset
        shl     eax, 4
        movzx   edx, word [si]
        add     eax, edx
        add     eax, 2
        cmp     eax, [image_bytes]
        ja      .outside
        add     si, 4
        loop    .each
        mov     cx, [relocations_left]
        sub     cx, [piece]
        jmp     .piece
.done:  clc
        ret
.outside:
        call    driver_msg
        mov     si, txt_relocation_outside
        jmp     .refuse
.unreadable:
        call    driver_msg
        mov     si, txt_too_short
.refuse:
        call    put_str
        stc
        ret

; The results file is made, and so emptied, only when DOS's full name of it
; (function 60h) is neither the pack's nor the driver's: REPLAY CALLS.PAK
; CALLS.PAK would have wiped the pack before reading it. A name DOS cannot
; make whole is left for the create to refuse.
results_not_an_input:
        mov     si, results_name
        mov     di, results_full
        call    full_name
        jc      .done
        mov     bx, pack_name
        mov     dx, txt_is_pack
        call    .compare
        mov     bx, driver_name
        mov     dx, txt_is_driver
        call    .compare
.done:  ret
.compare:                               ; BX: an input's name, DX: what it is
        mov     si, bx
        mov     di, input_full
        call    full_name
        jc      .done
        mov     si, results_full
        mov     di, input_full
.same:  lodsb
        cmp     al, [di]
        jne     .done
        inc     di
        or      al, al
        jnz     .same
        push    bx
        push    dx
        call    msg_start
        mov     si, txt_results_file
        call    put_str
        mov     si, results_name
        call    put_str
        pop     si
        call    put_str
        pop     si
        call    put_str
        mov     si, txt_overwritten
        call    put_str
        mov     al, ST_USAGE
        jmp     fail

; DOS's full name of the file named at SI, into the 128 bytes at DI; carry
; set when DOS cannot make it.
full_name:
        push    ds
        pop     es
        mov     ah, 60h
        int     21h
        ret

; "REPLAY: cannot load VIDI.EXE: "
driver_msg:
        call    msg_start
        mov     si, txt_cannot_load
        call    put_str
        mov     si, driver_name
        call    put_str
        mov     si, txt_colon
        jmp     put_str

; ---------------------------------------------------------------- files

; Reads CX bytes of the pack to DS:DX; carry set when DOS fails or the pack
; ends first.
read_pack:
        push    cx
        mov     bx, [pack_handle]
        mov     ah, 3Fh
        int     21h
        pop     cx
        jc      .bad
        cmp     ax, cx
        jne     .bad
        clc
        ret
.bad:   stc
        ret

; Writes CX bytes at DS:DX to the results file; a short write ends the run.
write_results:
        push    cx
        mov     bx, [results_handle]
        mov     ah, 40h
        int     21h
        pop     cx
        jc      write_failed
        cmp     ax, cx
        jne     write_failed
        ret

; ---------------------------------------------------------------- command line

; Up to three names from the command tail, separated by spaces or tabs; /?
; shows the usage. A name not given keeps its default.
parse_command_line:
        mov     si, 81h
        movzx   cx, byte [80h]
        mov     bx, cx
        mov     byte [si + bx], 0       ; the tail ends here
        mov     bx, names
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
        cmp     al, 13
        je      .end
        or      al, al
        jz      .end
        cmp     al, '/'
        je      .option
        cmp     bx, names_end
        jae     .usage
        mov     di, [bx]
        mov     cx, 79
.copy:  stosb
        lodsb
        cmp     al, ' '
        je      .ended
        cmp     al, 9
        je      .ended
        cmp     al, 13
        je      .ended
        or      al, al
        jz      .ended
        loop    .copy
        jmp     .usage
.ended: mov     byte [di], 0
        add     bx, 2
        dec     si
        jmp     .skip
.end:   ret
.option:
        cmp     byte [si], '?'          ; /? asks for the usage
        jne     .usage
        mov     al, ST_DONE
        jmp     .tell
.usage: mov     al, ST_USAGE
.tell:  mov     si, txt_usage
        jmp     fail_text

; ---------------------------------------------------------------- messages

; Starts the message: DI at msg, "REPLAY: " written.
msg_start:
        push    cs
        pop     es
        mov     di, msg
        mov     si, txt_replay
; Appends the NUL-ended text at SI to the message at DI.
put_str:
        lodsb
        or      al, al
        jz      .done
        stosb
        jmp     put_str
.done:  ret

; Appends EAX in decimal (put_signed: EAX as a signed number).
put_signed:
        or      eax, eax
        jns     put_dec
        neg     eax
        mov     byte [di], '-'
        inc     di
put_dec:
        push    ebx
        push    edx
        push    cx
        mov     ebx, 10
        xor     cx, cx
.divide:
        xor     edx, edx
        div     ebx
        push    dx
        inc     cx
        or      eax, eax
        jnz     .divide
.digit: pop     ax
        add     al, '0'
        stosb
        loop    .digit
        pop     cx
        pop     edx
        pop     ebx
        ret

; Appends AX as four hex digits.
put_hex4:
        push    bx
        push    cx
        mov     cx, 4
.digit: rol     ax, 4
        mov     bx, ax
        and     bx, 0Fh
        mov     bl, [hex_digits + bx]
        mov     [di], bl
        inc     di
        loop    .digit
        pop     cx
        pop     bx
        ret

; Appends " (DOS error N: what it means)" for the error code in dos_error.
put_dos_error:
        mov     si, txt_dos_error
        call    put_str
        movzx   eax, word [dos_error]
        call    put_dec
        mov     bx, [dos_error]
        cmp     bx, dos_error_count
        jae     .close
        shl     bx, 1
        mov     si, [dos_errors + bx]
        or      si, si
        jz      .close
        mov     al, ':'
        stosb
        mov     al, ' '
        stosb
        call    put_str
.close: mov     al, ')'
        stosb
        ret

; ---------------------------------------------------------------- data

%include "replay_slots.inc"

pack_magic      db "VIDIPACK"
results_header  db "VIDIRSLT"
                dw 1, 0
results_header_bytes equ $ - results_header
hex_digits      db "0123456789ABCDEF"

txt_replay      db "REPLAY: ", 0
txt_usage       db "usage: REPLAY [PACK [RESULTS [DRIVER]]]   (defaults CALLS.PAK RESULTS.BIN VIDI.EXE)", 0
txt_no_shrink   db "DOS cannot give this program's memory back", 0
txt_no_work     db "not enough memory for the 64 KiB work segment", 0
txt_no_driver_memory db "not enough memory to load the driver", 0
txt_cannot_create db "cannot create ", 0
txt_cannot_open db "cannot open the pack ", 0
txt_cannot_read db "cannot read the pack ", 0
txt_cannot_write db "cannot write ", 0
txt_disk_full   db " (the disk is full?)", 0
txt_not_pack    db " is not a pack: it does not start with VIDIPACK", 0
txt_version     db " is a pack of version ", 0
txt_version_1   db "; REPLAY reads version 1", 0
txt_bad_pack    db "bad pack: ", 0
txt_record      db "record ", 0
txt_cut_short   db "is cut short", 0
txt_bad_slot    db "calls slot ", 0
txt_no_such_slot db ", which does not exist", 0
txt_before_handshake db " before any handshake", 0
txt_too_many    db "has more words, data blocks or outputs than a call can have", 0
txt_bad_kind    db "has an output of unknown kind", 0
txt_bad_handshake db "is a handshake without the HostBlock's far pointer (two words)", 0
txt_bad_mask    db "marks a segment word it does not have", 0
txt_too_much_data db "has more data than a call can have", 0
txt_too_many_outputs db "has more output bytes than a call can have", 0
txt_outside     db "reaches past the end of the work segment", 0
txt_few_words   db "has fewer words than slot ", 0
txt_takes       db " takes", 0
txt_wild_pointer db "hands the driver a far pointer outside the work segment", 0
txt_results_file db "the results file ", 0
txt_is_pack     db " is the pack ", 0
txt_is_driver   db " is the driver ", 0
txt_overwritten db ": it would be overwritten", 0
txt_bytes_after db "bytes follow the last record", 0
txt_script_line db " (script line ", 0
txt_slot        db ", slot ", 0
txt_handshake   db ", DriverEntry", 0
txt_close       db "): ", 0
txt_removed     db "the call removed ", 0
txt_expected    db " bytes from the stack, expected ", 0
txt_table_outside db "the handshake handed out an OperationTable at ", 0
txt_outside_driver db ", outside the driver", 0
txt_cannot_load db "cannot load ", 0
txt_colon       db ": ", 0
txt_cannot_open_it db "cannot open it", 0
txt_not_exe     db "not a DOS executable (no MZ header)", 0
txt_too_short   db "not a DOS executable (shorter than its header)", 0
txt_cut_is      db "the file is cut short: ", 0
txt_header_says db " bytes, its header says ", 0
txt_bytes       db " bytes", 0
txt_too_big     db "a load image of more than 64 KiB is not a driver image", 0
txt_header_wrong db "a DOS executable whose header does not match the file's size", 0
txt_relocations_outside db "a DOS executable whose relocation table lies outside its header", 0
txt_relocation_outside db "a DOS executable with a relocation outside its load image", 0
txt_dos_refused db "DOS refused to load it", 0
txt_no_jump     db "not a driver image (no jump at offset 0)", 0
txt_dos_error   db " (DOS error ", 0
txt_done        db " calls replayed, results in ", 0

dos_err_1       db "invalid function", 0
dos_err_2       db "file not found", 0
dos_err_3       db "path not found", 0
dos_err_4       db "too many open files", 0
dos_err_5       db "access denied", 0
dos_err_6       db "invalid handle", 0
dos_err_7       db "memory control blocks destroyed", 0
dos_err_8       db "not enough memory", 0
dos_err_9       db "invalid memory block address", 0
dos_err_10      db "invalid environment", 0
dos_err_11      db "invalid format", 0
dos_err_12      db "invalid access code", 0
dos_err_13      db "invalid data", 0
dos_err_15      db "invalid drive", 0
        align   2
dos_errors      dw 0, dos_err_1, dos_err_2, dos_err_3, dos_err_4, dos_err_5, dos_err_6, dos_err_7
                dw dos_err_8, dos_err_9, dos_err_10, dos_err_11, dos_err_12, dos_err_13, 0, dos_err_15
dos_error_count equ ($ - dos_errors) / 2

; The names, their defaults in place; the command line overwrites them.
names           dw pack_name, results_name, driver_name
names_end:
pack_name       db "CALLS.PAK", 0
                times 80 - ($ - pack_name) db 0
results_name    db "RESULTS.BIN", 0
                times 80 - ($ - results_name) db 0
driver_name     db "VIDI.EXE", 0
                times 80 - ($ - driver_name) db 0

        align   4
records_done    dd 0
record_count    dd 0
pack_handle     dw 0
results_handle  dw 0                    ; 0: not open
driver_handle   dw 0
driver_seg      dw 0
driver_paragraphs dw 0
work_seg        dw 0
overlay_block   dw 0, 0
table           dw 0, 0                 ; the OperationTable, from the handshake
have_table      db 0
        align   2
target          dw 0, 0
sp_before       dw 0
ret_ax          dw 0
ret_dx          dw 0
data_table      dw 0                    ; where the data blocks' entries begin in `tables`
output_table    dw 0                    ; ... and the outputs'
msg_length      dw 0
dos_error       dw 0                    ; the code of the DOS call that failed
scratch         dw 0
        align   4
file_bytes      dd 0
stated_bytes    dd 0
image_bytes     dd 0                    ; the load image: the stated file after its header
relocations_left dw 0
piece           dw 0
load_record     db 'L', 0
                dw 0, 0, 0              ; driver segment, work segment, free top
end_record      db 'E'
end_status      db 0
end_calls       dd 0
end_length      dw 0
end_record_bytes equ $ - end_record

        section .bss
pack_header     resb 16
mz_header       resb 28
rec             resb 12                 ; a record's fixed part
tables          resb 2 * MAX_WORDS + 4 * MAX_DATA + 4 * MAX_OUTPUTS
result_record   resb 6 + 256
msg             resb 400
results_full    resb 128                ; DOS's full names (function 60h)
input_full      resb 128
relocation_buffer resb 4 * RELOCATION_PIECE
stack           resb STACK_BYTES
stack_top:
program_end:
