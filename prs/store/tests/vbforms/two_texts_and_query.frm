VERSION 2.00
Begin Form Customers
   Caption         =   "Customers"
   Height          =   4815
   Left            =   1035
   Top             =   1140
   Width           =   6690
   Begin KVText Text1
      Height          =   285
      Left            =   1200
      TabIndex        =   0
      Top             =   240
      Width           =   2415
   End
   Begin KVText Text2
      Height          =   285
      Left            =   1200
      TabIndex        =   1
      Text            =   "none yet"
      Top             =   600
      Width           =   2415
   End
   Begin KVQry Qry1
      Statement       =   "select * from customers"
      accessmode      =   1
      Left            =   120
      Top             =   3960
   End
End
