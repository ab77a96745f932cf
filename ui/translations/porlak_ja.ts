<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>ControlNames</name>
    <message>
        <source>Both scroll bars</source>
        <translation>水平・垂直スクロールバー</translation>
    </message>
    <message>
        <source>Horizontal scroll bar</source>
        <translation>水平スクロールバー</translation>
    </message>
    <message>
        <source>Vertical scroll bar</source>
        <translation>垂直スクロールバー</translation>
    </message>
    <message>
        <source>No scroll bars</source>
        <translation>スクロールバーなし</translation>
    </message>
    <message>
        <source>%1, lines wrap</source>
        <translation>%1、折り返しあり</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>ドライブ</translation>
    </message>
    <message>
        <source>The drive whose folders are listed</source>
        <translation>フォルダーを一覧するドライブ</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>The way from the root down to the current folder, then its subfolders; Enter opens one</source>
        <translation>ルートから現在のフォルダーまでの道筋と、そのサブフォルダー。Enter キーで開きます</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>The text files in the current folder; the selected one is in the memo</source>
        <translation>現在のフォルダーのテキストファイル。選択したファイルがメモに表示されます</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>メモ</translation>
    </message>
    <message>
        <source>The selected file&apos;s text</source>
        <translation>選択したファイルのテキスト</translation>
    </message>
    <message>
        <source>Scroll bars</source>
        <translation>スクロールバー</translation>
    </message>
    <message>
        <source>Chooses the memo&apos;s scroll bars</source>
        <translation>メモのスクロールバーを選びます</translation>
    </message>
</context>
<context>
    <name>DefaultFailureHandler</name>
    <message>
        <source>An unknown failure occurred.</source>
        <translation>不明なエラーが発生しました。</translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>No file to save to</source>
        <translation>保存先のファイルがありません</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>the file is being saved by another program</source>
        <translation>ファイルは別のプログラムが保存中です</translation>
    </message>
    <message>
        <source>the drive it was loaded from, %1, is no longer there</source>
        <translation>読み込み元のドライブ %1 がもうありません</translation>
    </message>
    <message>
        <source>%1; the old text is kept in %2</source>
        <translation>%1。元のテキストは %2 に残っています</translation>
    </message>
    <message>
        <source>its set-user-ID or set-group-ID bit would be lost, and only its owner can set it again</source>
        <translation>set-user-ID または set-group-ID ビットが失われ、所有者にしか設定し直せません</translation>
    </message>
    <message>
        <source>its file capabilities would be lost, and only root can set them again</source>
        <translation>ファイルケーパビリティが失われ、root にしか設定し直せません</translation>
    </message>
    <message>
        <source>%1 on line %2 can&apos;t be written in Shift-JIS</source>
        <translation>%2 行目の %1 は Shift-JIS で書けません</translation>
    </message>
    <message>
        <source>at %1 bytes the file would be larger than %2 MiB, the most porlak opens</source>
        <translation>%1 バイトになり、porlak が開ける最大の %2 MiB を超えます</translation>
    </message>
    <message>
        <source>the file is larger than %1 MiB, the most porlak opens</source>
        <translation>porlak が開ける最大の %1 MiB より大きいファイルです</translation>
    </message>
    <message>
        <source>with its line breaks as CR LF the file would take %1 bytes, more than the %2 MiB porlak opens</source>
        <translation>改行を CR LF にすると %1 バイトになり、porlak が開ける最大の %2 MiB を超えます</translation>
    </message>
    <message>
        <source>the text at %1 on line %2 would not load as it stands</source>
        <translation>%2 行目の %1 の箇所は、このままでは同じテキストとして読み込めません</translation>
    </message>
    <message>
        <source>the invalid byte %1 on line %2 would join %3 after it</source>
        <translation>%2 行目の無効なバイト %1 が、後ろの%3とつながってしまいます</translation>
    </message>
    <message>
        <source>%1 %2 on line %3 is no byte porlak read: %4 loads as %5</source>
        <translation>%3 行目の %1 %2 は porlak が読み込んだバイトではありません: %4 は%5として読み込まれます</translation>
    </message>
    <message>
        <source>the copy of the file is incomplete</source>
        <translation>ファイルのコピーが不完全です</translation>
    </message>
    <message>
        <source>the copy of the text is incomplete</source>
        <translation>テキストのコピーが不完全です</translation>
    </message>
    <message>
        <source>the copy is damaged</source>
        <translation>コピーが壊れています</translation>
    </message>
    <message>
        <source>The current folder can&apos;t be read: %1</source>
        <translation>現在のフォルダーを読み込めません: %1</translation>
    </message>
    <message>
        <source>the line break</source>
        <translation>改行</translation>
    </message>
    <message>
        <source>the invalid byte %1</source>
        <translation>無効なバイト %1</translation>
    </message>
    <message>
        <source>the character %1</source>
        <translation>文字 %1</translation>
    </message>
    <message>
        <source>a line break</source>
        <translation>改行</translation>
    </message>
</context>
<context>
    <name>QWidgetTextControl</name>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>やり直し(&amp;R)</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>切り取り(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>貼り付け(&amp;P)</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべて選択(&amp;A)</translation>
    </message>
</context>
<context>
    <name>porlak::DriveComboBox</name>
    <message>
        <source>Home</source>
        <translation>ホーム</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>ファイルシステム</translation>
    </message>
</context>
<context>
    <name>porlak::FindWindow</name>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>検索する文字列(&amp;N):</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>置換後の文字列(&amp;P):</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>大文字と小文字を区別する(&amp;C)</translation>
    </message>
    <message>
        <source>Match &amp;width</source>
        <translation>全角と半角を区別する(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>次を検索(&amp;F)</translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation>前を検索(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>置換(&amp;R)</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>すべて置換(&amp;A)</translation>
    </message>
    <message>
        <source>Searching… Escape stops.</source>
        <translation>検索しています… Esc キーで中止します。</translation>
    </message>
    <message>
        <source>Passed the start of the text and went on from the end.</source>
        <translation>先頭まで検索したので、末尾から検索しました。</translation>
    </message>
    <message>
        <source>Passed the end of the text and went on from the start.</source>
        <translation>末尾まで検索したので、先頭から検索しました。</translation>
    </message>
    <message>
        <source>Cannot find “%1”.</source>
        <translation>「%1」が見つかりません。</translation>
    </message>
    <message>
        <source>Replaced 1 match.</source>
        <translation>1 件置換しました。</translation>
    </message>
    <message>
        <source>Replaced %L1 matches.</source>
        <translation>%L1 件置換しました。</translation>
    </message>
    <message>
        <source>Nothing was replaced.</source>
        <translation>置換しませんでした。</translation>
    </message>
    <message>
        <source>Search stopped.</source>
        <translation>検索を中止しました。</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置換</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>検索</translation>
    </message>
</context>
<context>
    <name>porlak::GoToLineDialog</name>
    <message>
        <source>Go To Line</source>
        <translation>行へ移動</translation>
    </message>
    <message>
        <source>Line number (1–%1):</source>
        <translation>行番号 (1–%1):</translation>
    </message>
    <message>
        <source>Go To</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>porlak::Treadmain</name>
    <message>
        <source>The file would be larger than %1 MiB, the most porlak opens. Nothing was changed.</source>
        <translation>ファイルが porlak で開ける最大の %1 MiB を超えてしまいます。何も変更しませんでした。</translation>
    </message>
    <message>
        <source>The text could not be saved: %1</source>
        <translation>テキストを保存できませんでした: %1</translation>
    </message>
    <message>
        <source>%1 could not be saved: %2</source>
        <translation>%1 を保存できませんでした: %2</translation>
    </message>
    <message>
        <source>A text kept from an earlier run can&apos;t be read: %1. It stays in %2.</source>
        <translation>前回の実行で残したテキストを読み込めません: %1。テキストは %2 に残ります。</translation>
    </message>
    <message>
        <source>Text typed before any file was opened was not saved when porlak last ended.</source>
        <translation>ファイルを開く前に入力したテキストが、前回 porlak の終了時に保存されませんでした。</translation>
    </message>
    <message>
        <source>The text of %1 was not saved when porlak last ended.</source>
        <translation>%1 のテキストが、前回 porlak の終了時に保存されませんでした。</translation>
    </message>
    <message>
        <source>The file has changed since its text was loaded.</source>
        <translation>テキストを読み込んだ後でファイルが変更されています。</translation>
    </message>
    <message>
        <source>The file is gone since its text was loaded.</source>
        <translation>テキストを読み込んだ後でファイルがなくなっています。</translation>
    </message>
    <message>
        <source>OK takes the text back, Cancel discards it.</source>
        <translation>OK でテキストを戻し、キャンセルで破棄します。</translation>
    </message>
    <message>
        <source>unsaved text</source>
        <translation>保存されていないテキスト</translation>
    </message>
</context>
</TS>
