# The main window: caption strip, minimise and exit, four page selectors down the left, four
# pages that take turns in the content area, and the bottom strip with the home-page link, the
# advertisement line and the version. 786 x 557, no frame, centred on the screen, with a
# taskbar button. Colours are 0x00BBGGRR in decimal: 16777215 white, 33023 orange,
# 4210752 dark grey (64, 64, 64), 8421504 grey (128, 128, 128).
begin Form FormScanner 0 0 786 557
  caption = "Tarnwick"
  font = font("SimSun", 9)
  startposition = "screen"
  taskbar = true

  begin Label LabelCaption 32 8 96 12
    caption = "Tarnwick"
    transparent = true
  end
  begin Picture ImageCaption 32 0 681 25
  end
  begin Picture ImageMin 720 6 28 15
    index = 0
    tabstop = true
  end
  begin Picture ImageMin 720 6 28 15
    index = 1
    visible = false
  end
  begin Picture ImageMin 720 6 28 15
    index = 2
    visible = false
  end
  begin Picture ImageExit 752 6 28 15
    index = 0
    tabstop = true
  end
  begin Picture ImageExit 752 6 28 15
    index = 1
    visible = false
  end
  begin Picture ImageExit 752 6 28 15
    index = 2
    visible = false
  end
  begin Label LabelTip 48 112 120 12
    caption = "扫描和修复"
    transparent = true
    forecolor = 16777215
  end

  # Page selectors: element 0 the normal picture, element 2 the selected one. The keyboard
  # reaches them too: Tab, the arrow keys among them, Enter or Space to choose.
  begin Picture ImageScanner 7 134 199 36
    index = 0
    caption = "扫描"
    tabstop = true
    visible = false
  end
  begin Picture ImageScanner 7 134 199 36
    index = 2
    caption = "扫描"
    tabstop = true
  end
  begin Picture ImageRestore 7 169 199 36
    index = 0
    caption = "恢复"
    tabstop = true
  end
  begin Picture ImageRestore 7 169 199 36
    index = 2
    caption = "恢复"
    tabstop = true
    visible = false
  end
  begin Picture ImageSettings 7 204 199 36
    index = 0
    caption = "设置"
    tabstop = true
  end
  begin Picture ImageSettings 7 204 199 36
    index = 2
    caption = "设置"
    tabstop = true
    visible = false
  end
  begin Picture ImageRecords 7 239 199 36
    index = 0
    caption = "记录"
    tabstop = true
  end
  begin Picture ImageRecords 7 239 199 36
    index = 2
    caption = "记录"
    tabstop = true
    visible = false
  end

  # The scan page.
  begin Panel Picture1 216 144 553 377
    caption = "扫描"
    begin Picture ImageHeading 16 32 269 38
      caption = "待扫描的项目:"
      decorative = true
    end
    begin Label LabelItem 64 88 161 25
      index = 0
      caption = "Activex控件,桌面应用程序集成、组件对象模型入口"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 96 16 16
      index = 0
      decorative = true
    end
    begin Label LabelItem 64 120 161 17
      index = 1
      caption = "失效的共享程序信息"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 120 16 16
      index = 1
      decorative = true
    end
    begin Label LabelItem 64 144 161 17
      index = 2
      caption = "无效的系统开机自启动项目"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 144 16 16
      index = 2
      decorative = true
    end
    begin Label LabelItem 64 168 161 17
      index = 3
      caption = "无效的系统软件设备文件"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 168 16 16
      index = 3
      decorative = true
    end
    begin Label LabelItem 64 192 161 17
      index = 4
      caption = "无效的应用程序路径信息"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 192 16 16
      index = 4
      decorative = true
    end
    begin Label LabelItem 64 216 161 17
      index = 5
      caption = "失效的文件关联信息"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 216 16 16
      index = 5
      decorative = true
    end
    begin Label LabelItem 64 240 161 17
      index = 6
      caption = "错误的声音和应用程序事件"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 40 240 16 16
      index = 6
      decorative = true
    end
    begin Label LabelItem 280 88 161 25
      index = 7
      caption = "过期缓存和无效的历史记录文件"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 96 16 16
      index = 7
      decorative = true
    end
    begin Label LabelItem 280 120 161 17
      index = 8
      caption = "空的注册表键值"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 120 16 16
      index = 8
      decorative = true
    end
    begin Label LabelItem 280 144 161 17
      index = 9
      caption = "异常的系统服务项目"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 144 16 16
      index = 9
      decorative = true
    end
    begin Label LabelItem 280 168 161 17
      index = 10
      caption = "文件扩展服务项目"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 168 16 16
      index = 10
      decorative = true
    end
    begin Label LabelItem 280 192 161 17
      index = 11
      caption = "Windows字体文件信息"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 192 16 16
      index = 11
      decorative = true
    end
    begin Label LabelItem 280 216 161 17
      index = 12
      caption = "无效的快捷方式和目录"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 216 16 16
      index = 12
      decorative = true
    end
    begin Label LabelItem 280 240 161 17
      index = 13
      caption = "已过期应用程序信息"
      transparent = true
      forecolor = 4210752
    end
    begin Picture ImageCheck 256 240 16 16
      index = 13
      decorative = true
    end
    begin Picture ImageSeparator 248 272 267 1
      decorative = true
    end
    begin Command CommandScanNow 344 304 137 41
      caption = "立刻扫描"
      xptype = 2
      font = font("Verdana", 9)
    end
  end

  # The restore page.
  begin Panel Picture4 216 144 537 385
    caption = "恢复"
    visible = false
    begin ListBox ListBackups 8 8 417 326
      caption = "备份文件"
    end
    begin Command CommandRefresh 433 10 96 33
      caption = "刷新"
      XpType = 2
      Percent = 53
      MidColor = 16755580
      EndColor = 16765887
      MouseMoveMidColor = 16763805
      MouseMoveEndColor = 16771025
      MouseDownMidColor = 16750948
      MouseDownEndColor = 16765887
      rectcolor = 33023
      OfficeXpFillColor = 8438015
      OfficeXpFrameColor = 33023
    end
    begin Command CommandDelete 433 50 96 33
      caption = "删除"
      XpType = 2
      Percent = 53
      MidColor = 16755580
      EndColor = 16765887
      MouseMoveMidColor = 16763805
      MouseMoveEndColor = 16771025
      MouseDownMidColor = 16750948
      MouseDownEndColor = 16765887
      rectcolor = 33023
      OfficeXpFillColor = 8438015
      OfficeXpFrameColor = 33023
    end
    begin Command CommandRestore 433 106 96 33
      caption = "恢复"
      XpType = 2
      Percent = 53
      MidColor = 16755580
      EndColor = 16765887
      MouseMoveMidColor = 16763805
      MouseMoveEndColor = 16771025
      MouseDownMidColor = 16750948
      MouseDownEndColor = 16765887
      rectcolor = 33023
      OfficeXpFillColor = 8438015
      OfficeXpFrameColor = 33023
    end
  end

  # The settings page. Below the backup setting the values the user told the scan never to
  # list again, and "移除" to list them again; the page is as wide and tall as the restore page
  # so that a long key path fits.
  begin Panel Picture2 216 144 537 385
    caption = "设置"
    visible = false
    begin CheckBox CheckBackupBeforeFix 40 32 297 17
      caption = "修复错误前进行备份"
      backcolor = 16777215
    end
    begin Command CommandApplySettings 56 80 113 33
      caption = "应用"
      XpType = 2
    end
    begin Label LabelIgnoredCaption 40 144 120 12
      caption = "忽略的项目"
      transparent = true
      forecolor = 4210752
    end
    begin ListBox ListIgnored 40 164 457 161
      caption = "忽略的项目"
    end
    begin Command CommandRemoveIgnored 56 341 113 33
      caption = "移除"
      XpType = 2
    end
  end

  # The records page.
  begin Panel Picture3 216 144 401 257
    caption = "记录"
    visible = false
    begin Label LabelLastScanTimeCaption 40 32 84 12
      caption = "上次扫描时间："
      transparent = true
      forecolor = 4210752
      alignment = "right"
    end
    begin Label LabelErrorCountCaption 64 56 60 12
      caption = "错误个数："
      transparent = true
      forecolor = 4210752
      alignment = "right"
    end
    begin Label LabelFixedCountCaption 52 80 72 12
      caption = "已修复错误："
      transparent = true
      forecolor = 4210752
      alignment = "right"
    end
    begin Label LabelLastScanTime 128 32 260 12
      caption = "unknown"
      transparent = true
      wordwrap = false
    end
    begin Label LabelErrorCount 128 56 260 12
      caption = "0"
      transparent = true
      wordwrap = false
    end
    begin Label LabelFixedCount 128 80 260 12
      caption = "0"
      transparent = true
      wordwrap = false
    end
    begin Command CommandRefreshRecords 72 112 105 33
      caption = "刷新"
      XpType = 2
      Percent = 53
      MidColor = 16755580
      EndColor = 16765887
      MouseMoveMidColor = 16763805
      MouseMoveEndColor = 16771025
      MouseDownMidColor = 16750948
      MouseDownEndColor = 16765887
    end
  end

  # The bottom strip.
  begin Label LabelHomePage 32 536 180 12
    caption = ""
    transparent = true
    forecolor = 8421504
    handpointer = true
    wordwrap = false
  end
  begin Label LabelAd 224 536 436 12
    caption = "ad"
    transparent = true
    forecolor = 33023
    handpointer = true
    visible = false
  end
  begin Label LabelVersion 696 536 60 12
    caption = "v3.7.2"
    transparent = true
    forecolor = 8421504
  end
  begin Timer TimerAd 0 0 0 0
    interval = 5000
  end
end
